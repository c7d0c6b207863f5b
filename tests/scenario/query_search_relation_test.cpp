// The searches under a relation: the result table holds the combined field
// list, the related table's fields as "_" + field with the values of the
// child record of each hit; the browse runs without the relation, which is
// active again afterwards; no work file is left.
#include <gtest/gtest.h>

#include <filesystem>

#include "relation_support.h"
#include "runtime/value/text.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

bool file_exists(const Scenario& s, const std::string& upper_name) {
    for (const auto& e : fs::directory_iterator(s.dir()))
        if (xb::upper(e.path().filename().string()) == upper_name) return true;
    return false;
}

// One line per record of the current table: its fields trimmed, "|" between.
std::vector<std::string> rows(xb::WorkArea& a) {
    std::vector<std::string> out;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
        a.go_to(r);
        std::string line;
        for (int i = 0; i < a.field_count(); ++i) {
            if (i) line += "|";
            const char type = a.field(i).type;
            line += type == 'M' ? a.memo(i) : type == 'N' ? xb::alltrim(xb::str_default(a.get(i))) : xb::trim(a.get(i).text());
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(QuerySearchRelation, TheResultHoldsTheChildFieldsAndTheRelationComesBack) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { make_orders_and_customers(a); }, &app);
    set_relation_by_menu(s);
    App& a = *app.load();
    ASSERT_TRUE(a.globals()._relok) << s.dump();
    const int ranz1 = a.globals()._ranz1;
    // Suchen/Löschen > Sequentielle Suche.
    for (int i = 0; i < 2; ++i) s.press(key::left);
    s.press('s');
    s.type("BESTNR > 0");
    s.press(key::enter);
    ASSERT_GE(s.row_of("DATEI: _TEMP.DBF"), 0) << s.dump();
    // The columns of the related table under "_" + field (headed as the
    // browser writes names), with the child values; order 11 has no
    // customer record.
    const int head = s.row_of("_name");
    ASSERT_GE(head, 0) << s.dump();
    EXPECT_NE(s.row_text(head).find("_ort"), std::string::npos) << s.dump();
    EXPECT_NE(s.row_text(head).find("_info"), std::string::npos) << s.dump();
    const int first = s.row_of("Meier");
    ASSERT_GT(first, head) << s.dump();
    EXPECT_NE(s.row_text(first).find("WIEN"), std::string::npos) << s.dump();
    EXPECT_EQ(s.row_text(first + 1).find("WIEN"), std::string::npos) << s.dump();
    EXPECT_FALSE(a.globals()._relok);  // the result table is browsed plainly
    xb::WorkArea& result = workspace(a).current();
    std::vector<std::string> names;
    for (const auto& f : result.structure()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"BESTNR", "KUNDNR", "NOTIZ", "_NAME", "_ORT", "_INFO"}));
    EXPECT_EQ(rows(result), (std::vector<std::string>{"10|1|eilig|Meier|WIEN|Stammkunde", "11|9||||"}));
    EXPECT_FALSE(file_exists(s, "_TEMP1.DBF"));
    s.press(key::esc);
    EXPECT_EQ(s.row_of("DATEI: _TEMP.DBF"), -1) << s.dump();
    EXPECT_TRUE(a.globals()._relok);
    EXPECT_EQ(a.globals()._ranz1, ranz1);
    EXPECT_FALSE(file_exists(s, "_TEMP.DBF"));
    EXPECT_FALSE(file_exists(s, "_TEMP.DBT"));
    EXPECT_FALSE(file_exists(s, "_TEMP1.DBF"));
    EXPECT_GE(s.row_of("Relation: Eltern BESTELL.DBF; Schlüssel 'KUNDNR'"), 0) << s.dump();
    // The relation still follows the parent.
    xb::WorkArea& parent = workspace(a).current();
    EXPECT_EQ(parent.alias(), "BESTELL");
    parent.go_to(1);
    EXPECT_EQ(xb::trim(child_area(a).get("NAME").text()), "Meier");
}

TEST(QuerySearchRelation, AConditionOnAChildFieldFindsThroughTheRelation) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { make_orders_and_customers(a); }, &app);
    set_relation_by_menu(s);
    for (int i = 0; i < 2; ++i) s.press(key::left);
    s.press('s');
    s.type("Kunden->Ort = 'WIEN'");
    s.press(key::enter);
    ASSERT_GE(s.row_of("DATEI: _TEMP.DBF"), 0) << s.dump();
    EXPECT_EQ(rows(workspace(*app.load()).current()),
              (std::vector<std::string>{"10|1|eilig|Meier|WIEN|Stammkunde"}));
    s.press(key::esc);
    EXPECT_TRUE(app.load()->globals()._relok);
    EXPECT_FALSE(file_exists(s, "_TEMP.DBF"));
}

// The index search offers the child's fields too; the index is built on
// "alias->field" and so follows the relation.
TEST(QuerySearchRelation, TheIndexSearchFindsByAChildField) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { make_orders_and_customers(a); }, &app);
    set_relation_by_menu(s);
    for (int i = 0; i < 2; ++i) s.press(key::left);
    s.press('i');
    const int row = s.row_of("KUNDEN->NAME           C  10   0");
    ASSERT_GE(row, 0) << s.dump();
    // The wider window stays on the screen, its shadow in the last column.
    EXPECT_EQ(s.char_at(row, 78), 0xB3) << s.dump();
    s.press(key::down);
    s.press(key::down);
    s.press(key::enter);  // BESTNR, KUNDNR, (NOTIZ cannot be chosen), KUNDEN->NAME
    s.type("Meier");
    s.press(key::enter);
    ASSERT_GE(s.row_of("DATEI: _TEMP.DBF"), 0) << s.dump();
    EXPECT_EQ(rows(workspace(*app.load()).current()),
              (std::vector<std::string>{"10|1|eilig|Meier|WIEN|Stammkunde"}));
    s.press(key::esc);
    EXPECT_TRUE(app.load()->globals()._relok);
    EXPECT_FALSE(file_exists(s, "_TEMP.DBF"));
}
