// The filter and index switch as a user drives it from the "Bearbeiten"
// pull-down: conditions that work, match nothing or fail in every way the
// engine can fail, the entry texts, the count and the status line.
#include <gtest/gtest.h>

#include <filesystem>

#include "query_support.h"
#include "runtime/value/cp437.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

// Runs a whole scenario per test: a setup lambda opens the table inside the program, key presses
// drive menu and dialog, and the checks compare the screen with the globals and the work area.
// With a mode off its letter opens the dialog, with it on the same letter switches it off at once.
// A wrong condition leads through a message box, closed with Enter, back into the dialog, which
// Esc leaves. The app pointer is loaded only after start_menu has received its address.
constexpr int kFilterRow = 8, kSortRow = 9, kIndexRow = 10;  // entries 5, 6, 7

// Looks only at the direct entries of the directory, not at subfolders, and compares the extension
// exactly, so ".err" in small letters would not count.
int log_count(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".ERR") ++n;
    return n;
}

// One matching entry anywhere in the list is enough, whatever sounded before or after it.
// Comparing doubles with == holds here because the callers pass whole numbers such as 800 and 10.
bool has_tone(const Scenario& s, double f, double d) {
    for (const auto& t : s.tones())
        if (t.frequency == f && t.duration == d) return true;
    return false;
}

// Opens the filter (letter 'f') or index ('i') dialog from the main menu.
void open_dialog(Scenario& s, char letter) {
    // Needed once per scenario: the pull-down stays open after a dialog, so the tests later press
    // just the letter. A second call would move on to another pull-down.
    s.press(key::right);  // Bearbeiten
    s.press(letter);
}

}  // namespace

TEST(QueryFilter, ConditionMatchingNothingSwitchesTheModeOnWithCountZero) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'f');
    // A label of 16 characters starting at column 6 ends at column 21; with one blank after it the
    // input begins at 23, the bound used below for the typed text.
    EXPECT_GE(s.column_of(13, "Filterbedingung:"), 6) << s.dump();
    EXPECT_EQ(s.char_at(12, 6), '?');
    // No amount in the table is this high, yet the condition is valid: a count of zero must turn
    // the mode on and not be taken for an error.
    s.type("BETRAG > 99999");
    s.press(key::enter);
    EXPECT_NE(s.row_text(kFilterRow).find("Filterung       EIN"), std::string::npos) << s.dump();
    EXPECT_NE(s.row_text(23).find("KUNDEN.DBF (gefiltert)"), std::string::npos) << s.dump();
    EXPECT_EQ(s.row_of("Filterbedingung:"), -1);
    auto& g = app.load()->globals();
    EXPECT_TRUE(g._filteron);
    EXPECT_EQ(g._anzfilter, 0);
    // The stored entry carries a leading "^" that the search on the screen leaves out. Index
    // [2][5] is the entry shown on row 8.
    EXPECT_EQ(g._umenpkt[2][5], "^Filterung       EIN");
    auto& area = workspace(*app.load()).current();
    EXPECT_EQ(area.filter_text(), "BETRAG > 99999");
    EXPECT_TRUE(area.eof());
    // After a success no trace of the error handling may remain: the kind is back at neu and no
    // table is noted for recovery.
    EXPECT_EQ(g._errorart, ErrorKind::neu);
    EXPECT_TRUE(g.recovery.table.empty());
}

TEST(QueryFilter, CountTakesDeletedRecordsAndLeavesThePointerAtTheEnd) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) {
        open_kunden(a);
        auto& area = workspace(a).current();
        // The deletion mark is set before the filter exists, and GO TOP then takes the pointer off
        // record 3 so that the dialog starts from the first record.
        area.go_to(3);
        area.delete_record();
        area.go_top();
    }, &app);
    open_dialog(s, 'f');
    s.type("ORT = \"WIEN\"");
    s.press(key::enter);
    EXPECT_EQ(app.load()->globals()._anzfilter, 3) << s.dump();
    // The count runs through the table and does not go back to the first match, so the pointer
    // ends behind the last record.
    EXPECT_TRUE(workspace(*app.load()).current().eof());
    EXPECT_EQ(s.row_of("Die Datensätze werden gerade gefiltert..."), -1) << s.dump();
}

TEST(QueryFilter, EveryKindOfWrongConditionReturnsIntoTheDialogWithItsText) {
    // Syntax, unknown field, mixed types, and failures on the data: on the
    // first record (GO TOP) and deep in the table (the count).
    std::vector<Kunde> many;
    // Only record 700 has the amount 0. 100 / BETRAG gives 100 for the 699 records before it and
    // fails on the division by zero there, long after GO TOP has succeeded.
    for (int i = 1; i <= 1000; ++i) many.push_back({"N" + std::to_string(i), "WIEN", i == 700 ? 0.0 : 1.0, 2020, 1, 1, true});
    // The flag deep chooses the table: false takes the small standard one, where BETRAG - 700
    // becomes zero, true the one with 1000 records built above.
    const struct {
        const char* condition;
        bool deep;
    } cases[] = {{"NAME = ", false}, {"XYZ = 1", false}, {"NAME = 5", false},
                 {"10 / (BETRAG - 700) > 0", false}, {"100 / BETRAG > 0", true}};
    for (const auto& c : cases) {
        // A new scenario for each condition, so that a tone, a log file or an error kind left by
        // one case cannot satisfy the checks of the next.
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [&](App& a) {
            if (c.deep) {
                make_kunden(a, many);
                // This setup builds the table with make_kunden instead of open_kunden, so the file
                // name the program works with is set by hand.
                a.globals().dateiname = "KUNDEN.DBF";
            } else {
                open_kunden(a);
            }
        }, &app);
        open_dialog(s, 'f');
        s.type(c.condition);
        s.press(key::enter);
        EXPECT_GE(s.row_of("Die von Ihnen angegebene Filterbedingung ist fehlerhaft!"), 0) << c.condition << s.dump();
        EXPECT_GE(s.row_of("Bitte eine neue Filterbedingung angeben!"), 0) << c.condition;
        EXPECT_TRUE(has_tone(s, 800, 10)) << c.condition;
        s.press(key::enter);
        // The dialog again, with the typed text.
        EXPECT_GE(s.column_of(13, c.condition), 23) << c.condition << s.dump();
        EXPECT_EQ(s.row_of("fehlerhaft"), -1) << c.condition;
        auto& g = app.load()->globals();
        EXPECT_FALSE(g._filteron) << c.condition;
        // The failed condition survives only as text in the dialog; the work area itself must not
        // keep it, or the next movement would evaluate it again.
        EXPECT_EQ(workspace(*app.load()).current().filter_text(), "") << c.condition;
        // The kind stays at filter as long as the dialog is open again after the error. Esc ends
        // the attempt, and only then is neu expected below.
        EXPECT_EQ(g._errorart, ErrorKind::filter) << c.condition;
        s.press(key::esc);
        EXPECT_NE(s.row_text(kFilterRow).find("Filterung       AUS"), std::string::npos) << c.condition << s.dump();
        EXPECT_EQ(s.row_text(23).find("gefiltert"), std::string::npos) << c.condition;
        // A mistake in the user's condition is answered in the dialog and must not write an error
        // log.
        EXPECT_EQ(log_count(s.dir()), 0) << c.condition;
        EXPECT_EQ(g._errorart, ErrorKind::neu);
        EXPECT_TRUE(workspace(*app.load()).current().used());
    }
}

TEST(QueryFilter, EmptyConditionIsRefusedWithItsMessage) {
    for (char letter : {'f', 'i'}) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) { open_kunden(a); }, &app);
        open_dialog(s, letter);
        s.press(key::enter);
        const char* text = letter == 'f' ? "Sie müssen eine Filterbedingung angeben!" : "Sie müssen eine Indexbedingung angeben!";
        EXPECT_GE(s.row_of(text), 0) << s.dump();
        // The refusal has its own short tone, 100 for 1, unlike the 800 for 10 of a condition that
        // fails in the engine.
        EXPECT_TRUE(has_tone(s, 100, 1));
        s.press(key::enter);
        EXPECT_GE(s.row_of(letter == 'f' ? "Filterbedingung:" : "Indexbedingung:"), 0) << s.dump();
        // The first Enter sent the empty input and the second closed the refusal, which leads back
        // into the dialog, so Esc is still needed to get out.
        s.press(key::esc);
        EXPECT_FALSE(app.load()->globals()._filteron);
        EXPECT_FALSE(app.load()->globals()._indexon);
    }
}

TEST(QueryFilter, TogglingKeepsTheEntryLength) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'f');
    // Read while the dialog is open, which works because the dialog does not cover row 8. The
    // whole row is compared later, so a shifted frame or blank would show too.
    const std::string off_row = s.row_text(kFilterRow);
    // A logical field is a complete condition by itself; three records have it set.
    s.type("AKTIV");
    s.press(key::enter);
    const std::string on_row = s.row_text(kFilterRow);
    EXPECT_NE(on_row.find("Filterung       EIN"), std::string::npos) << s.dump();
    EXPECT_EQ(app.load()->globals()._anzfilter, 3);
    s.press('f');  // off at once, no dialog
    EXPECT_EQ(s.row_of("Filterbedingung:"), -1) << s.dump();
    EXPECT_EQ(s.row_text(kFilterRow), off_row);
    EXPECT_NE(s.row_text(kFilterRow).find("Filterung       AUS"), std::string::npos) << s.dump();
    EXPECT_EQ(workspace(*app.load()).current().filter_text(), "");
    EXPECT_EQ(s.row_text(23).find("gefiltert"), std::string::npos);
    // Two rounds of opening, refusal and Esc: a text that grew or shrank with each pass would
    // differ in length from the constant.
    for (int i = 0; i < 2; ++i) {
        s.press('f');
        s.press(key::enter);  // an empty condition: refused
        s.press(key::enter);  // the refusal's Ok
        s.press(key::esc);
        EXPECT_EQ(app.load()->globals()._umenpkt[2][5].size(), std::string("^Filterung       AUS").size());
    }
    EXPECT_EQ(app.load()->globals()._umenpkt[2][5], "^Filterung       AUS");
}

TEST(QueryFilter, IndexDialogBuildsTheIndexAndSwitchingOffLeavesTheFile) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'i');
    EXPECT_GE(s.column_of(13, "Indexbedingung: "), 6) << s.dump();
    s.type("NAME");
    s.press(key::enter);
    EXPECT_NE(s.row_text(kIndexRow).find("Indizieren      EIN"), std::string::npos) << s.dump();
    EXPECT_NE(s.row_text(23).find("(indiziert)"), std::string::npos) << s.dump();
    EXPECT_EQ(s.row_of("Erstelle:"), -1);
    ASSERT_TRUE(fs::exists(s.dir() / "I_KUNDEN.NTX"));
    std::string ntx = s.read_file("I_KUNDEN.NTX");
    // The key expression starts at byte 22 of the NTX header and ends with a zero byte, where the
    // conversion from c_str() stops. The appended Balken call is evaluated with the key, which
    // moves the progress bar during the build.
    EXPECT_EQ(std::string(ntx.c_str() + 22), "NAME+Balken( .T.)");
    auto& area = workspace(*app.load()).current();
    EXPECT_EQ(area.index_ord(), 1);
    // No GO TOP comes before this: the build itself must leave the pointer on the first record in
    // key order.
    EXPECT_EQ(area.get("NAME").text().substr(0, 6), "Aigner");
    auto& g = app.load()->globals();
    ASSERT_FALSE(g.scratch_files.empty());
    // The name is noted as a scratch file, which is why switching off may leave the file on disk.
    EXPECT_EQ(g.scratch_files.back(), "I_KUNDEN.NTX");
    s.press('i');  // off at once
    EXPECT_NE(s.row_text(kIndexRow).find("Indizieren      AUS"), std::string::npos) << s.dump();
    // Order 0 means the table runs in record order again, though it and the index file both still
    // exist.
    EXPECT_EQ(area.index_ord(), 0);
    EXPECT_FALSE(g._indexon);
    EXPECT_TRUE(fs::exists(s.dir() / "I_KUNDEN.NTX"));
    (void)kSortRow;
}

TEST(QueryFilter, WrongIndexKeysReturnIntoTheDialogWithTheIndexRestored) {
    // A logical key, an unknown name, a syntax error, with a filter in
    // force at the dialog's start.
    for (const char* k : {"AKTIV", "XYZ", "NAME +"}) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) {
            open_kunden(a);
            // Filter and flag are set directly, past the dialog, so these lines count nothing. The
            // 4 expected at the end has to come from the program's own count.
            workspace(a).current().set_filter("BETRAG > 200");
            a.globals()._filteron = true;
        }, &app);
        open_dialog(s, 'i');
        s.type(k);
        s.press(key::enter);
        EXPECT_GE(s.row_of("Die von Ihnen angegebene Indexbedingung ist fehlerhaft!"), 0) << k << s.dump();
        s.press(key::enter);
        EXPECT_GE(s.column_of(13, k), 23) << k << s.dump();
        // Kind INDEX keeps the filter of the snapshot.
        EXPECT_EQ(workspace(*app.load()).current().filter_text(), "BETRAG > 200") << k;
        s.press(key::esc);
        auto& g = app.load()->globals();
        EXPECT_FALSE(g._indexon) << k;
        // The recount after an index dialog while the filter is on.
        EXPECT_EQ(g._anzfilter, 4) << k;
        EXPECT_EQ(log_count(s.dir()), 0);
    }
}

TEST(QueryFilter, IndexOnNumericAndDateFieldsKeepsTheKeyType) {
    const struct {
        const char* key;
        // The argument of the appended call follows the key type: .F. for numbers and dates, .T.
        // for character keys as with NAME.
        const char* stored;
        const char* first;
    } cases[] = {{"BETRAG", "BETRAG+Balken( .F.)", "Bauer"}, {"DATUM", "DATUM+Balken( .F.)", "Aigner"}};
    for (const auto& c : cases) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) { open_kunden(a); }, &app);
        open_dialog(s, 'i');
        s.type(c.key);
        s.press(key::enter);
        std::string ntx = s.read_file("I_KUNDEN.NTX");
        EXPECT_EQ(std::string(ntx.c_str() + 22), c.stored) << s.dump();
        auto& area = workspace(*app.load()).current();
        area.go_top();
        // Position 0 makes this a test of the beginning, so names of five or six letters fit the
        // same check despite the padding of the field.
        EXPECT_EQ(area.get("NAME").text().substr(0, 6).find(c.first), 0u) << c.key;
        // Walk: keys ascending in their own type.
        xb::Value prev;
        int n = 0;
        for (area.go_top(); !area.eof(); area.skip(1), ++n) {
            xb::Value v = area.get(c.key);
            if (n > 0) {
                // Dates are compared by day number and amounts as numbers. As plain text 1000
                // would sort before 200.
                if (v.type() == xb::Type::D) EXPECT_LE(prev.julian(), v.julian());
                else EXPECT_LE(prev.number_value(), v.number_value());
            }
            prev = v;
        }
        // Ascending keys alone would not reveal a lost record; the walk must also meet all five.
        EXPECT_EQ(n, 5);
    }
}

TEST(QueryFilter, WrongFilterWithTheIndexModeOnReopensTheTableWithItsIndex) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'i');
    s.type("ORT");
    s.press(key::enter);
    s.press('f');
    s.type("NAME = 5");
    s.press(key::enter);
    EXPECT_GE(s.row_of("Die von Ihnen angegebene Filterbedingung ist fehlerhaft!"), 0) << s.dump();
    s.press(key::enter);
    s.press(key::esc);
    auto& area = workspace(*app.load()).current();
    EXPECT_TRUE(app.load()->globals()._indexon);
    // The error path opens the table anew, so the order has to be attached again, while the filter
    // stays empty.
    EXPECT_EQ(area.index_ord(), 1);
    EXPECT_EQ(area.filter_text(), "");
    area.go_top();
    // GRAZ comes first only through the index on ORT, so this shows that the order really steers
    // the movement.
    EXPECT_EQ(area.get("ORT").text().substr(0, 4), "GRAZ");
    EXPECT_NE(s.row_text(23).find("(indiziert)"), std::string::npos) << s.dump();
    EXPECT_EQ(s.row_text(23).find("gefiltert"), std::string::npos);
}

TEST(QueryFilter, WrongFilterReopensATableOutsideTheCurrentDirectoryFromDir) {
    // The table was opened in _DIR, not in the current directory: the
    // reopen after the error must look there.
    Scenario s;
    // The folder has to exist before start_menu, because the setup lambda writes the table into
    // it.
    fs::create_directory(s.dir() / "DATEN");
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) {
        a.globals()._dir = "DATEN\\";
        make_kunden(a, kunden(), "DATEN\\KUNDEN.DBF");
        a.globals().dateiname = "KUNDEN.DBF";
    }, &app);
    // Guards the test itself: with a second table in the current directory the reopen could
    // succeed from the wrong place.
    ASSERT_FALSE(fs::exists(s.dir() / "KUNDEN.DBF"));
    open_dialog(s, 'i');
    s.type("ORT");
    s.press(key::enter);
    // The index is written next to its table, not into the current directory.
    ASSERT_TRUE(fs::exists(s.dir() / "DATEN" / "I_KUNDEN.NTX")) << s.dump();
    s.press('f');
    s.type("NAME = 5");
    s.press(key::enter);
    EXPECT_GE(s.row_of("Die von Ihnen angegebene Filterbedingung ist fehlerhaft!"), 0) << s.dump();
    s.press(key::enter);
    s.press(key::esc);
    auto& area = workspace(*app.load()).current();
    // Stops here if the reopen failed, since the checks below read fields and need an open table.
    ASSERT_TRUE(area.used()) << s.dump();
    EXPECT_EQ(area.alias(), "KUNDEN");
    EXPECT_TRUE(app.load()->globals()._indexon);
    EXPECT_EQ(area.index_ord(), 1);
    EXPECT_EQ(area.filter_text(), "");
    area.go_top();
    EXPECT_EQ(area.get("ORT").text().substr(0, 4), "GRAZ");
    EXPECT_NE(s.row_text(23).find("(indiziert)"), std::string::npos) << s.dump();
    EXPECT_EQ(log_count(s.dir()), 0);
}
