// The record form under a relation: the combined field list with the
// related table's fields, memo rows without an entry, and storing into the
// child record the relation points at or into a new one with the key.
#include <gtest/gtest.h>

#include "relation_support.h"
#include "runtime/value/text.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// Bearbeiten > "^Datensatz anfügen" (letter d) or "D^atensatz ändern" (a),
// from the Utilities pull-down the relation left open.
void open_form(Scenario& s, char letter) {
    for (int i = 0; i < 3; ++i) s.press(key::left);
    s.press(letter);
}

std::string text(xb::WorkArea& a, const char* field) { return xb::trim(a.get(field).text()); }
double number(xb::WorkArea& a, const char* field) { return a.get(field).number_value(); }

struct Related {
    Scenario s;
    std::atomic<App*> app{nullptr};
    Related() {
        start_menu(s, [](App& a) { make_orders_and_customers(a); }, &app);
        set_relation_by_menu(s);
    }
    App& a() { return *app.load(); }
};

}  // namespace

TEST(RecordFormRelation, ChangeModeShowsTheChildFieldsAndStoresIntoTheChildRecord) {
    Related r;
    ASSERT_TRUE(r.a().globals()._relok) << r.s.dump();
    open_form(r.s, 'a');
    r.s.type("1");
    r.s.press(key::enter);
    // Labels as wide as "KUNDEN->NAME:"; memo rows of both tables show
    // " <Memo>" in place of an entry.
    EXPECT_GE(r.s.row_of("BESTNR:         10"), 0) << r.s.dump();
    EXPECT_GE(r.s.row_of("KUNDEN->NAME: Meier"), 0) << r.s.dump();
    EXPECT_GE(r.s.row_of("KUNDEN->ORT:  WIEN"), 0) << r.s.dump();
    EXPECT_GE(r.s.row_of("NOTIZ:        <Memo>"), 0) << r.s.dump();
    EXPECT_GE(r.s.row_of("KUNDEN->INFO: <Memo>"), 0) << r.s.dump();
    // Four entries: BESTNR, KUNDNR, NAME, ORT; Enter on ORT stores.
    r.s.press(key::enter);
    r.s.press(key::enter);
    r.s.type("Huber");
    r.s.press(key::enter);
    r.s.type("LINZ");
    r.s.press(key::enter);
    // The same record again, with the stored child values.
    EXPECT_GE(r.s.row_of("KUNDEN->NAME: Huber"), 0) << r.s.dump();
    EXPECT_GE(r.s.row_of("KUNDEN->ORT:  LINZ"), 0) << r.s.dump();
    r.s.press(key::esc);
    xb::WorkArea& child = child_area(r.a());
    ASSERT_EQ(child.lastrec(), 1u);
    child.go_to(1);
    EXPECT_EQ(number(child, "KUNDNR"), 1);
    EXPECT_EQ(text(child, "NAME"), "Huber");
    EXPECT_EQ(text(child, "ORT"), "LINZ");
    EXPECT_EQ(child.memo(child.field_index("INFO")), "Stammkunde");
    xb::WorkArea& parent = workspace(r.a()).current();
    EXPECT_EQ(parent.alias(), "BESTELL");
    EXPECT_EQ(parent.lastrec(), 2u);
    parent.go_to(1);
    EXPECT_EQ(parent.memo(parent.field_index("NOTIZ")), "eilig");
}

TEST(RecordFormRelation, ChangeModeWithoutAChildRecordAppendsOneWithTheKey) {
    Related r;
    open_form(r.s, 'a');
    r.s.type("2");
    r.s.press(key::enter);
    EXPECT_GE(r.s.row_of("KUNDNR:          9"), 0) << r.s.dump();
    EXPECT_EQ(r.s.row_of("Meier"), -1) << r.s.dump();
    r.s.press(key::enter);
    r.s.press(key::enter);
    r.s.type("Neu");
    r.s.press(key::enter);
    r.s.type("GRAZ");
    r.s.press(key::enter);
    // The relation finds the new child record at once.
    EXPECT_GE(r.s.row_of("KUNDEN->NAME: Neu"), 0) << r.s.dump();
    // Stored again: the record found is changed, no second one appended.
    r.s.press(key::enter);
    r.s.press(key::enter);
    r.s.type("Neu2");
    r.s.press(key::enter);
    r.s.press(key::enter);
    EXPECT_GE(r.s.row_of("KUNDEN->NAME: Neu2"), 0) << r.s.dump();
    r.s.press(key::esc);
    xb::WorkArea& child = child_area(r.a());
    ASSERT_EQ(child.lastrec(), 2u);
    child.go_to(2);
    EXPECT_EQ(number(child, "KUNDNR"), 9);
    EXPECT_EQ(text(child, "NAME"), "Neu2");
    EXPECT_EQ(text(child, "ORT"), "GRAZ");
    EXPECT_EQ(records_on_disk(r.s, "KUNDEN.DBF"), 2);
    child.go_to(1);
    EXPECT_EQ(text(child, "NAME"), "Meier");
}

TEST(RecordFormRelation, ChangingTheParentsKeyLeavesTheChildRecordItsKey) {
    // Order 10 moves from customer 1 to customer 9: customer 1's record
    // keeps its number (other orders may point at it) and gets what was
    // typed into the child fields shown.
    Related r;
    open_form(r.s, 'a');
    r.s.type("1");
    r.s.press(key::enter);
    r.s.press(key::enter);
    r.s.type("9");
    r.s.press(key::enter);
    r.s.type("Meier-Neu");
    r.s.press(key::enter);
    r.s.press(key::enter);
    // Customer 9 has no record: the form shows the order without one.
    EXPECT_GE(r.s.row_of("KUNDNR:          9"), 0) << r.s.dump();
    EXPECT_EQ(r.s.row_of("Meier"), -1) << r.s.dump();
    r.s.press(key::esc);
    xb::WorkArea& child = child_area(r.a());
    ASSERT_EQ(child.lastrec(), 1u);
    child.go_to(1);
    EXPECT_EQ(number(child, "KUNDNR"), 1);
    EXPECT_EQ(text(child, "NAME"), "Meier-Neu");
}

TEST(RecordFormRelation, AppendModeAppendsToBothTablesAndTheChildGetsTheKey) {
    Related r;
    open_form(r.s, 'd');
    EXPECT_GE(r.s.row_of("KUNDEN->INFO: <Memo>"), 0) << r.s.dump();
    r.s.type("12");
    r.s.press(key::enter);
    r.s.type("5");
    r.s.press(key::enter);
    r.s.type("Wagner");
    r.s.press(key::enter);
    r.s.type("WELS");
    r.s.press(key::enter);
    // A new empty form follows.
    EXPECT_GE(r.s.row_of("4. Datensatz"), 0) << r.s.dump();
    r.s.press(key::esc);
    App& a = r.a();
    xb::WorkArea& parent = workspace(a).current();
    ASSERT_EQ(parent.alias(), "BESTELL");
    ASSERT_EQ(parent.lastrec(), 3u);
    xb::WorkArea& child = child_area(a);
    ASSERT_EQ(child.lastrec(), 2u);
    parent.go_to(3);
    EXPECT_EQ(number(parent, "BESTNR"), 12);
    EXPECT_EQ(number(parent, "KUNDNR"), 5);
    // The relation points at the new child record.
    EXPECT_EQ(child.recno(), 2u);
    EXPECT_EQ(number(child, "KUNDNR"), 5);
    EXPECT_EQ(text(child, "NAME"), "Wagner");
    EXPECT_EQ(text(child, "ORT"), "WELS");
    // Both tables written through to their files.
    EXPECT_EQ(records_on_disk(r.s, "BESTELL.DBF"), 3);
    EXPECT_EQ(records_on_disk(r.s, "KUNDEN.DBF"), 2);
    EXPECT_TRUE(a.globals()._relok);
}

TEST(RecordFormRelation, AnAppendFormLeftWithEscChangesNeitherTable) {
    Related r;
    open_form(r.s, 'd');
    r.s.type("12");
    r.s.press(key::enter);
    r.s.press(key::esc);
    EXPECT_EQ(r.s.row_of("KUNDEN->NAME:"), -1) << r.s.dump();
    EXPECT_EQ(workspace(r.a()).current().lastrec(), 2u);
    EXPECT_EQ(child_area(r.a()).lastrec(), 1u);
}
