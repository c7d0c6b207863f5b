// The three searches and the exact comparison switch as a user drives them
// from the "Suchen/Löschen" pull-down: what the result browse shows, what is
// left on disk and in the table afterwards, and every refusal.
#include <gtest/gtest.h>

#include <filesystem>

#include "query_support.h"
#include "runtime/value/text.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

// Runs the entry of the "Suchen/Löschen" pull-down with that letter,
// opening the pull-down first when it is not open.
void entry(Scenario& s, char letter) {
    if (s.row_of("Sequentielle Suche") < 0) {
        s.press(key::right);
        s.press(key::right);
    }
    s.press(letter);
}

// The NAME values of the current table (the result table while it is browsed).
std::vector<std::string> names(App& app) {
    std::vector<std::string> out;
    auto& area = workspace(app).current();
    const std::uint32_t keep = area.recno();
    for (std::uint32_t r = 1; r <= area.lastrec(); ++r) {
        area.go_to(r);
        out.push_back(xb::trim(area.get("NAME").text()));
    }
    area.go_to(keep);
    return out;
}

// File names on disk in any case, as the DOS names map onto them.
bool file_exists(const Scenario& s, const std::string& upper_name) {
    for (const auto& e : fs::directory_iterator(s.dir()))
        if (xb::upper(e.path().filename().string()) == upper_name) return true;
    return false;
}

bool result_file_exists(const Scenario& s) { return file_exists(s, "_TEMP.DBF"); }

const std::vector<Kunde>& people() {
    static const std::vector<Kunde> rows{{"Meier", "WIEN", 700, 2020, 5, 1, true},
                                         {"Huber", "GRAZ", 120, 2019, 1, 2, false},
                                         {"Mayr", "WIEN", 300, 2020, 5, 1, true},
                                         {"Huber", "LINZ", 950, 2018, 7, 4, true},
                                         {"Meinl", "WIEN", 510, 2022, 2, 5, false},
                                         {"Mueller", "WELS", 80, 2021, 3, 3, true}};
    return rows;
}

}  // namespace

TEST(QuerySearch, SequentialSearchMatchingEveryRecordCopiesThemAllAndErasesTheResultAfterTheBrowse) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a, people()); }, &app);
    entry(s, 's');
    EXPECT_EQ(s.column_of(13, "Suchbedingung:"), 6) << s.dump();
    EXPECT_EQ(s.char_at(12, 7), '?');
    s.type("BETRAG > 0");
    s.press(key::enter);
    // The browse of the result, read-only, with all six records.
    EXPECT_GE(s.row_of("DATEI: _TEMP.DBF"), 0) << s.dump();
    EXPECT_NE(s.row_text(18).find("Anzahl: 6"), std::string::npos) << s.dump();
    EXPECT_TRUE(result_file_exists(s));
    EXPECT_EQ(names(*app.load()), (std::vector<std::string>{"Meier", "Huber", "Mayr", "Huber", "Meinl", "Mueller"}));
    s.press(key::esc);
    EXPECT_EQ(s.row_of("DATEI: _TEMP.DBF"), -1) << s.dump();
    EXPECT_FALSE(result_file_exists(s));
    // The table has a memo field: its memo file goes with it.
    EXPECT_FALSE(file_exists(s, "_TEMP.DBT"));
    auto& area = workspace(*app.load()).current();
    EXPECT_EQ(area.alias(), "KUNDEN");
    EXPECT_EQ(area.recno(), 1u);
    EXPECT_EQ(app.load()->globals()._errorart, ErrorKind::neu);
    // The program's own scratch file, erased at the end if it were left.
    const auto& scratch = app.load()->globals().scratch_files;
    EXPECT_NE(std::find_if(scratch.begin(), scratch.end(),
                           [](const std::string& f) { return f.find("_TEMP.DBF") != std::string::npos; }),
              scratch.end());
}

TEST(QuerySearch, RefusalsKeepTheDialogOpenWithTheInput) {
    struct Case {
        const char* typed;
        const char* message;
    };
    for (const Case& c : {Case{"BETRAG > 99999", "Kein Datensatz erfüllte die angegebene Bedingung!"},
                          Case{"", "Sie müssen eine gültige Suchbedingung angeben!"},
                          Case{"UNBEKANNT > 1", "Die von Ihnen angegebene Suchbedingung ist fehlerhaft!"},
                          Case{"BETRAG / (BETRAG - 80) > 0", "Die von Ihnen angegebene Suchbedingung ist fehlerhaft!"}}) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) { open_kunden(a, people()); }, &app);
        entry(s, 's');
        s.type(c.typed);
        s.press(key::enter);
        EXPECT_GE(s.row_of(c.message), 0) << c.typed << "\n" << s.dump();
        s.press(key::enter);
        EXPECT_EQ(s.row_of(c.message), -1) << c.typed;
        EXPECT_EQ(s.column_of(13, "Suchbedingung:"), 6) << c.typed << "\n" << s.dump();
        EXPECT_NE(s.row_text(13).find(c.typed), std::string::npos) << c.typed;
        EXPECT_FALSE(result_file_exists(s)) << c.typed;
        s.press(key::esc);
        EXPECT_EQ(s.row_of("Suchbedingung:"), -1);
        EXPECT_EQ(workspace(*app.load()).current().alias(), "KUNDEN");
    }
}

TEST(QuerySearch, ExactComparisonSwitchChangesWhatTheSearchFinds) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a, people()); }, &app);
    // On at start: "Mei" equals no name.
    entry(s, 's');
    s.type("NAME = 'Mei'");
    s.press(key::enter);
    EXPECT_GE(s.row_of("Kein Datensatz erfüllte die angegebene Bedingung!"), 0) << s.dump();
    s.press(key::enter);
    s.press(key::esc);
    entry(s, 'e');
    EXPECT_NE(s.row_text(7).find("Exakter Vergleich AUS"), std::string::npos) << s.dump();
    EXPECT_FALSE(app.load()->rt().settings().exact);
    // Off: every name beginning with "Mei".
    entry(s, 's');
    s.type("NAME = 'Mei'");
    s.press(key::enter);
    EXPECT_EQ(names(*app.load()), (std::vector<std::string>{"Meier", "Meinl"})) << s.dump();
    s.press(key::esc);
    entry(s, 'e');
    EXPECT_NE(s.row_text(7).find("Exakter Vergleich EIN"), std::string::npos) << s.dump();
    EXPECT_TRUE(app.load()->rt().settings().exact);
    EXPECT_EQ(app.load()->globals()._umenpkt[3][4], "^Exakter Vergleich EIN");
}

TEST(QuerySearch, IndexSearchCollectsTheRunOfEqualKeysAndEndsWithTheIndexModeOff) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) {
        open_kunden(a, people());
        // The index mode is on when the search starts.
        auto& g = a.globals();
        index_on(a, "ORT", g._dir + "I_KUNDEN");
        g._indexon = true;
        set_switch_label(a, Switch::index, true);
    }, &app);
    entry(s, 'i');
    // The field list below the entry: names 21 wide, the memo not selectable.
    EXPECT_GE(s.row_of("NAME                   C  20   0"), 0) << s.dump();
    s.press(key::enter);  // NAME
    EXPECT_EQ(s.row_of("Erstelle:"), -1) << s.dump();
    // A field of 20 shown whole: the window moved right by (45 - 20) / 2.
    EXPECT_EQ(s.column_of(9, "Suchbedingung:"), 4 + 12 + 2) << s.dump();
    s.type("Huber");
    s.press(key::enter);
    EXPECT_NE(s.row_text(18).find("Anzahl: 2"), std::string::npos) << s.dump();
    EXPECT_EQ(names(*app.load()), (std::vector<std::string>{"Huber", "Huber"}));
    s.press(key::esc);
    auto& g = app.load()->globals();
    EXPECT_FALSE(g._indexon);
    EXPECT_EQ(g._umenpkt[2][7], "^Indizieren      AUS");
    auto& area = workspace(*app.load()).current();
    EXPECT_EQ(area.order_count(), 0);
    // On the first record after the run: index order NAME is Huber, Huber, Mayr, ...
    EXPECT_EQ(xb::trim(area.get("NAME").text()), "Mayr");
    EXPECT_FALSE(result_file_exists(s));
    EXPECT_TRUE(file_exists(s, "I_KUNDEN.NTX"));
}

TEST(QuerySearch, IndexSearchOnADateAndOnAMissingNumber) {
    {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) { open_kunden(a, people()); }, &app);
        entry(s, 'i');
        s.press({key::down, key::down, key::down});  // DATUM
        s.press(key::enter);
        s.type("01.05.2020");
        s.press(key::enter);
        EXPECT_NE(s.row_text(18).find("Anzahl: 2"), std::string::npos) << s.dump();
        EXPECT_EQ(names(*app.load()), (std::vector<std::string>{"Meier", "Mayr"}));
        s.press(key::esc);
    }
    {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) { open_kunden(a, people()); }, &app);
        entry(s, 'i');
        s.press({key::down, key::down});  // BETRAG
        s.press(key::enter);
        s.type("12345");
        s.press(key::enter);
        EXPECT_GE(s.row_of("Kein Datensatz erfüllte die angegebene Bedingung!"), 0) << s.dump();
        s.press(key::enter);
        EXPECT_GE(s.row_of("Suchbedingung:"), 0) << s.dump();
        s.press(key::esc);
        EXPECT_FALSE(app.load()->globals()._indexon);
    }
}

TEST(QuerySearch, PhoneticSearchFindsBothSpellingsOfOneCodeAndNotAThird) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a, people()); }, &app);
    entry(s, 'p');
    // Only character fields can be picked; the list starts at row 6.
    EXPECT_GE(s.row_of("NAME                   C  20   0"), 6) << s.dump();
    s.press(key::enter);
    s.type("Maier");
    s.press(key::enter);
    EXPECT_EQ(names(*app.load()), (std::vector<std::string>{"Meier", "Mayr"})) << s.dump();
    s.press(key::esc);
    EXPECT_TRUE(file_exists(s, "I_SOUND.NTX"));
    EXPECT_EQ(workspace(*app.load()).current().order_count(), 0);
    EXPECT_FALSE(result_file_exists(s));
}

TEST(QuerySearch, EmptyTableIsReported) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a, {}); }, &app);
    for (char letter : {'s', 'p', 'i'}) {
        entry(s, letter);
        EXPECT_GE(s.row_of("Die aktuelle Tabelle besitzt noch keinen Datensatz!"), 0) << letter << s.dump();
        EXPECT_GE(s.row_of("Eine Suche ist daher sinnlos!"), 0);
        s.press(key::enter);
    }
}
