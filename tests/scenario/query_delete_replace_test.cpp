// Delete and recall by condition, pack and zap, and replace field contents
// as a user drives them from the "Suchen/Löschen" pull-down: the messages,
// the records changed, and the rule that a condition or value failing on
// any record changes no record at all.
#include <gtest/gtest.h>

#include <algorithm>

#include "query_support.h"
#include "runtime/value/text.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// Chooses an item of the pull-down by its letter. After an earlier dialog the pull-down may still
// be on the screen; the two Right keys are sent just when its text is missing, so that an open
// menu is not left again.
void entry(Scenario& s, char letter) {
    if (s.row_of("Sequentielle Suche") < 0) {
        s.press(key::right);
        s.press(key::right);
    }
    s.press(letter);
}

// The defaulted comparison covers name, amount and deletion mark, so a whole table can be compared
// before and after an action.
struct Row {
    std::string name;
    double betrag;
    bool deleted;
    bool operator==(const Row&) const = default;
};

// Reads the current table by record number, so the result is in file order and includes records
// marked as deleted. It moves the record pointer and leaves it at the top; an empty table gives an
// empty vector.
std::vector<Row> rows_of(App& app) {
    std::vector<Row> out;
    auto& area = workspace(app).current();
    for (std::uint32_t r = 1; r <= area.lastrec(); ++r) {
        area.go_to(r);
        out.push_back({xb::trim(area.get("NAME").text()), area.get("BETRAG").number_value(), area.deleted()});
    }
    area.go_top();
    return out;
}

// n records; BETRAG = record number.
std::vector<Kunde> numbered(int n) {
    // Because the amount equals the record number, a condition on BETRAG can single out one record
    // by its position.
    std::vector<Kunde> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({"K" + std::to_string(i), "WIEN", double(i), 2020, 1, 1, true});
    return rows;
}

}  // namespace

TEST(QueryDelete, EmptyConditionIsRefusedForDeleteAndRecallsEveryRecord) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) {
        open_kunden(a);
        auto& area = workspace(a).current();
        // Two marked records give the later recall something to restore.
        for (std::uint32_t r : {2u, 4u}) {
            area.go_to(r);
            area.delete_record();
        }
    }, &app);
    entry(s, 'o');
    EXPECT_EQ(s.column_of(13, "Löschbedingung:"), 6) << s.dump();
    s.press(key::enter);
    EXPECT_GE(s.row_of("Sie müssen eine Löschbedingung angeben!"), 0) << s.dump();
    s.press(key::enter);
    // Acknowledging the refusal leads back to the dialog, which needs its own Esc.
    s.press(key::esc);
    EXPECT_EQ(s.row_of("Löschbedingung:"), -1);
    entry(s, 'w');
    EXPECT_EQ(s.column_of(13, "Recallbedingung:"), 6) << s.dump();
    // For recall an empty condition is accepted and means the whole table, unlike for delete.
    s.press(key::enter);
    EXPECT_GE(s.row_of("erfüllen, wurden nun erfolgreich widerhergestellt!"), 0) << s.dump();
    s.press(key::enter);
    for (const Row& r : rows_of(*app.load())) EXPECT_FALSE(r.deleted) << r.name;
}

TEST(QueryDelete, DeleteUnderAFilterTouchesOnlyTheFilteredRecords) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) {
        open_kunden(a);
        // The filter is set directly and not through its dialog, so the flag that goes with it has
        // to be set by hand.
        workspace(a).current().set_filter("ORT = 'WIEN'");
        a.globals()._filteron = true;
    }, &app);
    entry(s, 'o');
    s.type("BETRAG > 100");
    s.press(key::enter);
    EXPECT_GE(s.row_of("erfüllen, wurden nun erfolgreich gelöscht!"), 0) << s.dump();
    s.press(key::enter);
    // The filter is taken off so that it cannot influence the check of the records outside it.
    workspace(*app.load()).current().set_filter("");
    // Bauer (120) and Aigner (950) also meet BETRAG > 100 but lie outside the filter, so they stay
    // unmarked.
    const std::vector<Row> want{{"Meier", 700, true}, {"Bauer", 120, false}, {"Huber", 300, true},
                                {"Aigner", 950, false}, {"Wagner", 510, true}};
    EXPECT_EQ(rows_of(*app.load()), want);
}

TEST(QueryDelete, ConditionMatchingNothingStillReportsSuccess) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    entry(s, 'o');
    s.type("BETRAG > 99999");
    s.press(key::enter);
    EXPECT_GE(s.row_of("Die Datensätze, die die angegebene Bedingung"), 0) << s.dump();
    s.press(key::enter);
    for (const Row& r : rows_of(*app.load())) EXPECT_FALSE(r.deleted) << r.name;
}

// The condition holds for the other 999 records: record 1 gives about -0.14 and record 699 gives
// -100, both above -1000. A single pass that marked records while testing them would have changed
// 699 before reaching the error, so the comparison shows that nothing is written until the
// condition has worked throughout.
TEST(QueryDelete, ConditionFailingInRecord700ChangesNoRecord) {
    for (char letter : {'o', 'w'}) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [letter](App& a) {
            open_kunden(a, numbered(1000));
            // Recall needs marked records; otherwise an unchanged table would prove nothing.
            if (letter == 'w') workspace(a).current().delete_records(xb::Scope::all());
        }, &app);
        const auto before = rows_of(*app.load());
        entry(s, letter);
        // A division by zero in record 700 only.
        s.type("100 / (BETRAG - 700) > -1000");
        s.press(key::enter);
        const char* text = letter == 'o' ? "Die von Ihnen angegebene Löschbedingung ist fehlerhaft!"
                                         : "Die von Ihnen angegebene Wiederherstellungsbedingung ist fehlerhaft!";
        EXPECT_GE(s.row_of(text), 0) << s.dump();
        s.press(key::enter);
        // The dialog again, with the text.
        EXPECT_NE(s.row_text(13).find("100 / (BETRAG - 700)"), std::string::npos) << s.dump();
        // Closes the dialog that came back after the message, before the table is compared.
        s.press(key::esc);
        EXPECT_EQ(rows_of(*app.load()), before) << letter;
    }
}

TEST(QueryPack, PackWithNothingMarkedAndWithAnOpenIndex) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    entry(s, 'h');
    EXPECT_GE(s.row_of("Die markierten Datensätze wurden nun erfolgreich entfernt!"), 0) << s.dump();
    s.press(key::enter);
    // With nothing marked, pack reports success and keeps the five records.
    EXPECT_EQ(rows_of(*app.load()).size(), 5u);

    // Delete two, with the index on NAME open, then pack.
    App& a = *app.load();
    auto& g = a.globals();
    // The index is built directly and not through the dialog, so _indexon is set by hand to match.
    // It has to be open before the delete and the pack, since the test is about the index
    // following both.
    index_on(a, "NAME", g._dir + "I_KUNDEN");
    g._indexon = true;
    entry(s, 'o');
    // Marks Bauer through the town and Aigner through the amount 950.
    s.type("ORT = 'GRAZ' .OR. BETRAG = 950");
    // The first Enter confirms the condition, the second acknowledges the success message.
    s.press(key::enter);
    s.press(key::enter);
    entry(s, 'h');
    s.press(key::enter);
    auto& area = workspace(a).current();
    EXPECT_EQ(area.lastrec(), 3u);
    // The names are sorted because the walk below follows the index: Huber, Meier, Wagner, whereas
    // the file order is Meier, Huber, Wagner.
    std::vector<std::string> model{"Meier", "Huber", "Wagner"}, walked;
    std::sort(model.begin(), model.end());
    for (area.go_top(); !area.eof(); area.skip(1)) walked.push_back(xb::trim(area.get("NAME").text()));
    EXPECT_EQ(walked, model);
    EXPECT_TRUE(area.seek(xb::Value::chr("Wagner")));
    // Wagner was record 5 and moved up to 3 when two records before it were removed. An index
    // still holding the old record numbers would fail here.
    EXPECT_EQ(area.recno(), 3u);
}

TEST(QueryZap, NeinKeepsEveryRecordJaRemovesThem) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    entry(s, 'l');
    EXPECT_GE(s.row_of("Wollen Sie wirklich alle Datensätze löschen?"), 0) << s.dump();
    s.press('n');
    EXPECT_EQ(workspace(*app.load()).current().lastrec(), 5u);
    entry(s, 'l');
    // Esc at the question counts as Nein.
    s.press(key::esc);
    EXPECT_EQ(workspace(*app.load()).current().lastrec(), 5u);
    entry(s, 'l');
    s.press('j');
    EXPECT_GE(s.row_of("Alle Datensätze erfolgreich gelöscht!"), 0) << s.dump();
    s.press(key::enter);
    EXPECT_EQ(workspace(*app.load()).current().lastrec(), 0u);
}

TEST(QueryReplace, ValueDoublesEachRecordOnceAndARestrictionMatchingNothingChangesNothing) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    entry(s, 'r');
    EXPECT_EQ(s.column_of(13, "Zu ersetzendes Feld:"), 6) << s.dump();
    // Typed in small letters on purpose: the field line shows the name in capitals.
    s.type("betrag");
    EXPECT_NE(s.row_text(13).find("BETRAG"), std::string::npos) << s.dump();
    s.press(key::enter);
    s.type("BETRAG * 2");
    s.press(key::enter);
    // The restriction line is left empty, so the replacement applies to the whole table.
    s.press(key::enter);
    EXPECT_GE(s.row_of("erfolgreich mit dem entsprechenden Ausdruck ersetzt!"), 0) << s.dump();
    s.press(key::enter);
    std::vector<double> got;
    for (const Row& r : rows_of(*app.load())) got.push_back(r.betrag);
    // Each amount is doubled once: 700 becomes 1400, 120 becomes 240. A record visited twice would
    // show 2800 or 480.
    EXPECT_EQ(got, (std::vector<double>{1400, 240, 600, 1900, 1020}));

    entry(s, 'r');
    s.type("BETRAG");
    s.press(key::enter);
    // A value of 0 would be obvious in the amounts if the restriction below were ignored.
    s.type("0");
    s.press(key::enter);
    s.type("BETRAG > 99999");
    s.press(key::enter);
    // The success message appears even though no record met the restriction, so the amounts have
    // to be checked as well.
    EXPECT_GE(s.row_of("erfolgreich mit dem entsprechenden Ausdruck ersetzt!"), 0) << s.dump();
    s.press(key::enter);
    got.clear();
    for (const Row& r : rows_of(*app.load())) got.push_back(r.betrag);
    EXPECT_EQ(got, (std::vector<double>{1400, 240, 600, 1900, 1020}));
}

TEST(QueryReplace, FailingValuesChangeNoRecordAndTheDialogReturnsWithTheTexts) {
    // One way for a replacement to fail; why labels the case in the test output. 100000.00 needs
    // nine characters and BETRAG has eight. The failures in records 700, 900 and 1000 are preceded
    // by values that fit, so writing record by record would leave earlier changes behind. Record
    // 900 is also followed by good values, so testing just the last record would miss it.
    struct Case {
        const char* field;
        const char* value;
        const char* why;
    };
    // Records 1..1000 with BETRAG = record number; BETRAG is N8.2 (at most 99999.99).
    for (const Case& c : {Case{"BETRAG", "'abc'", "text into a numeric field"},
                          Case{"BETRAG", "IIF(BETRAG = 1000, 100000, BETRAG)", "too wide in the last record"},
                          Case{"BETRAG", "IIF(BETRAG = 900, 100000, BETRAG)", "too wide in record 900"},
                          Case{"BETRAG", "100 / (BETRAG - 700)", "zero divide in record 700"},
                          Case{"NAME", "UNBEKANNT", "unknown name"}}) {
        // A fresh program and table for each case, so one failure cannot influence the next.
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) { open_kunden(a, numbered(1000)); }, &app);
        const auto before = rows_of(*app.load());
        entry(s, 'r');
        s.type(c.field);
        s.press(key::enter);
        s.type(c.value);
        s.press(key::enter);
        // Field, value and the empty restriction are each confirmed with Enter; the replacement
        // starts after the third.
        s.press(key::enter);
        EXPECT_GE(s.row_of("Die von Ihnen angegebene Bedingung für das"), 0) << c.why << s.dump();
        EXPECT_GE(s.row_of("Ersetzen von Feldinhalten ist fehlerhaft bzw. paßt"), 0) << c.why;
        EXPECT_GE(s.row_of("nicht vollständig in das entsprechende Feld!"), 0) << c.why;
        EXPECT_GE(s.row_of("Ebenso möglich: Division durch Null!"), 0) << c.why;
        s.press(key::enter);
        // The rejected value is still on its line, row 14, below the field name on row 13.
        EXPECT_NE(s.row_text(14).find(c.value), std::string::npos) << c.why << s.dump();
        s.press(key::esc);
        EXPECT_EQ(rows_of(*app.load()), before) << c.why;
        // After a failed replacement KUNDEN must still be the selected work area, since later
        // actions work on the current one.
        EXPECT_EQ(workspace(*app.load()).current().alias(), "KUNDEN") << c.why;
    }
}

// The checks come at different moments. An empty field name is refused on its own line, and so is
// an empty value. A name that is filled in but unknown passes its line and is refused after the
// restriction has been confirmed.
TEST(QueryReplace, MissingNameValueAndUnknownFieldAreRefusedOnTheirLine) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    entry(s, 'r');
    s.press(key::enter);
    EXPECT_GE(s.row_of("Sie müssen einen gültigen Feldnamen angeben!"), 0) << s.dump();
    s.press(key::enter);
    s.type("PREIS");
    s.press(key::enter);
    // Enter on the empty value line brings the message about the value, although PREIS is not a
    // field either.
    s.press(key::enter);
    EXPECT_GE(s.row_of("Sie müssen angeben, mit was die entsprechenden"), 0) << s.dump();
    s.press(key::enter);
    s.type("1");
    s.press(key::enter);
    // Confirms the empty restriction; now the field name is looked at.
    s.press(key::enter);
    EXPECT_GE(s.row_of("Der angegebene Feldname ist leider ungültig!"), 0) << s.dump();
    s.press(key::enter);
    s.press(key::esc);
    EXPECT_EQ(s.row_of("Zu ersetzendes Feld:"), -1) << s.dump();
    std::vector<double> got;
    for (const Row& r : rows_of(*app.load())) got.push_back(r.betrag);
    // These are the amounts the table was opened with, so none of the three refusals wrote
    // anything.
    EXPECT_EQ(got, (std::vector<double>{700, 120, 300, 950, 510}));
}

TEST(QueryReplace, BuilderOnTheFieldLineClosesOnAFieldPickAndConfirmsIt) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    entry(s, 'r');
    s.press(key::f1);
    EXPECT_EQ(app.load()->globals()._proz_, "Pe1") << s.dump();
    s.press(key::enter);                          // Feldname
    // The list opens on NAME; two steps down pass ORT and reach BETRAG.
    s.press({key::down, key::down, key::enter});  // BETRAG
    // The builder closed, the name filled in and confirmed: the cursor is
    // on the value line.
    EXPECT_EQ(s.row_of(" Feldname   "), -1) << s.dump();
    EXPECT_NE(s.row_text(13).find("BETRAG"), std::string::npos) << s.dump();
    EXPECT_EQ(s.cursor_row(), 14) << s.dump();
    // On the value line all four items can be chosen.
    s.press(key::f1);
    s.press({key::down, key::enter});  // Operand
    EXPECT_GE(s.row_of(" =  "), 0) << s.dump();
    // Three levels are open, and each Esc closes one: the operand list, the builder and then the
    // dialog.
    s.press(key::esc);
    s.press(key::esc);
    s.press(key::esc);
}

TEST(QueryDelete, BuilderAppendsAFieldToTheCondition) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    // Runs the delete dialog and then the search dialog in the same program. Their help codes and
    // input columns differ, but the builder must behave alike in both.
    for (char letter : {'o', 's'}) {
        entry(s, letter);
        s.press(key::f1);
        EXPECT_EQ(app.load()->globals()._proz_, letter == 'o' ? "Pd1" : "Pss1") << s.dump();
        s.press(key::enter);  // Feldname
        s.press(key::enter);  // NAME
        // In a condition the builder stays open after a field is picked, so that an operator can
        // follow; on the field line of the replace dialog it closes by itself.
        s.press(key::esc);    // close the builder
        const int col = letter == 'o' ? 4 + 19 : 4 + 17;
        EXPECT_EQ(s.column_of(13, "NAME"), col) << letter << s.dump();
        // Leaves the dialog, so that the next letter reaches the pull-down and not the input line.
        s.press(key::esc);
    }
}

TEST(QueryDelete, EmptyTableIsReportedForEveryQuery) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    // The empty list creates the table without records.
    start_menu(s, [](App& a) { open_kunden(a, {}); }, &app);
    struct Case {
        char letter;
        const char* second;
    };
    for (const Case& c : {Case{'o', "Ein Löschen von Datensätzen ist daher sinnlos!"},
                          Case{'w', "Ein Wiederherstellen von Datensätzen ist daher sinnlos!"},
                          Case{'r', "Ein Ersetzen von Feldinhalten ist daher sinnlos!"}}) {
        // The message comes in place of the dialog, directly after the letter. Its first line is
        // shared, the second names the action.
        entry(s, c.letter);
        EXPECT_GE(s.row_of("Die aktuelle Tabelle besitzt noch keinen Datensatz!"), 0) << c.letter << s.dump();
        EXPECT_GE(s.row_of(c.second), 0) << c.letter;
        // A single Enter is enough to get back, since no dialog was opened behind the message.
        s.press(key::enter);
    }
}
