// F1 at a sample of places finds its text in the shipped help table: the
// pull-downs, the file chooser, the directory field, the structure view,
// the browser, a cell being edited and the search field, the expression
// builder's lists and the field list of Sortieren. The table is the committed one of demo/, put into a help
// directory of its own beside a small table to open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "help_source.h"
#include "support/scenario.h"

using karteo::helpgen::HelpEntry;
using karteo::test::Scenario;
namespace fs = std::filesystem;
namespace key = xb::key;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const HelpEntry* shipped_entry(const std::string& proc, const std::string& var, const std::string& code) {
    static const auto src =
        karteo::helpgen::parse_help_source(read(fs::path(KARTEO_SOURCE_DIR) / "tools/help_gen/help_texts.txt"));
    for (const auto& e : src.entries)
        if (e.proc == proc && e.var == var && e.code == code) return &e;
    return nullptr;
}

const char* const kHelpFiles[] = {"help.dbf", "help.dbt", "help.ntx"};

// The program started with the help directory HILFE beside TYPES.DBF.
void start_with_help(Scenario& s) {
    fs::create_directory(s.dir() / "hilfe");
    for (const char* f : kHelpFiles) fs::copy_file(fs::path(KARTEO_SOURCE_DIR) / "demo" / f, s.dir() / "hilfe" / f);
    s.start({"WIN", "HILFE"});
}

void open_types(Scenario& s) {
    s.type("f");  // Öffnen: the chooser lists TYPES.DBF only
    s.press(key::enter);
}

struct Place {
    const char* name;
    std::function<void(Scenario&)> reach;
    const char* proc;
    const char* var;
    const char* code;
};

}  // namespace

TEST(HelpF1, FindsTheShippedTextAtEachSamplePlace) {
    const std::vector<Place> places = {
        {"first item of the Datei pull-down", [](Scenario&) {}, "MAKEMENU", "_taste    1", "1"},
        {"last item of the Datei pull-down", [](Scenario& s) { s.press(key::up); }, "MAKEMENU", "_taste   10", "1"},
        {"second item of the Utilities pull-down",
         [](Scenario& s) { s.press({key::alt_u, key::down}); }, "MAKEMENU", "_taste    2", "5"},
        {"third item of the Bearbeiten pull-down",
         [](Scenario& s) { s.press({key::right, key::down, key::down}); }, "MAKEMENU", "_taste    3", "2"},
        {"file chooser of Öffnen", [](Scenario& s) { s.type("f"); }, "DIRSMALL", "", "P1_1"},
        {"directory field of Verzeichnis", [](Scenario& s) { s.type("z"); }, "CHANGEDIR", "_VERZEICHN", "P1_8"},
        {"structure view", [](Scenario& s) { open_types(s); s.type("v"); }, "STRUVIEW", "", "P1_7"},
        {"browser grid", [](Scenario& s) { open_types(s); s.press(key::alt_b); s.type("b"); }, "DBFBROWSE", "",
         "P2_1"},
        {"a cell of the browser being edited (the field NAME)",
         [](Scenario& s) { open_types(s); s.press(key::alt_b); s.type("b"); s.press(key::enter); }, "FKTBROWSE",
         "NAME", "P2_1"},
        {"main menu of the expression builder (F1 in the filter dialog)",
         [](Scenario& s) { open_types(s); s.press(key::alt_b); s.type("f"); s.press(key::f1); }, "H_WAHL0",
         "_FILTER", "Pf1"},
        {"field list of the expression builder",
         [](Scenario& s) { open_types(s); s.press(key::alt_b); s.type("f"); s.press({key::f1, key::enter}); },
         "H_WAHL1", "_FILTER", "Pf1_1"},
        {"operator list of the expression builder in the index dialog",
         [](Scenario& s) {
             open_types(s);
             s.press(key::alt_b);
             s.type("i");
             s.press({key::f1, key::down, key::enter});
         },
         "H_WAHL2", "_FILTER", "Pf1_2"},
        {"field list of Sortieren", [](Scenario& s) { open_types(s); s.press(key::alt_b); s.type("s"); }, "SETZE_SORT", "",
         "P2_6"},
        {"search field of the browser",
         [](Scenario& s) { open_types(s); s.press(key::alt_b); s.type("bs"); }, "FKTBROWSE", "_SUCHWERT", "P2_1"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const HelpEntry* e = shipped_entry(p.proc, p.var, p.code);
        ASSERT_NE(e, nullptr) << "no shipped entry " << p.proc << "/" << p.var << "/" << p.code;
        Scenario s({"TYPES.DBF"});
        start_with_help(s);
        p.reach(s);
        s.press(key::f1);
        EXPECT_EQ(s.row_of("Dazu ist im Moment keine Online-Hilfe verfügbar!"), -1) << s.dump();
        EXPECT_EQ(s.row_of("Die Hilfe-Datei konnte nicht gefunden werden!"), -1);
        EXPECT_GE(s.column_of(e->top, "► HILFE ◄"), e->left) << s.dump();
        // The text from its first row on, in the window's text columns.
        const int rows = std::min<int>(static_cast<int>(e->lines.size()), e->bottom - e->top - 2);
        for (int i = 0; i < rows; ++i) {
            const std::string& line = e->lines[static_cast<std::size_t>(i)];
            if (!line.empty()) {
                EXPECT_EQ(s.column_of(e->top + 1 + i, line), e->left + 2) << line << "\n" << s.dump();
            }
        }
        // Esc closes the help and returns to the place F1 was pressed at.
        s.press(key::esc);
        EXPECT_EQ(s.row_of("► HILFE ◄"), -1);
        std::string longest;
        for (const auto& line : e->lines)
            if (line.size() > longest.size()) longest = line;
        EXPECT_EQ(s.row_of(longest), -1) << s.dump();
    }
}

TEST(HelpF1, ShowingATextLeavesTheShippedTableAsItIs) {
    Scenario s({"TYPES.DBF"});
    start_with_help(s);
    s.press(key::f1);
    ASSERT_GE(s.row_of("► HILFE ◄"), 0) << s.dump();
    s.press(key::esc);
    s.press(key::alt_x);
    s.type("j");
    s.wait_exit();
    for (const char* f : kHelpFiles)
        EXPECT_EQ(read(s.dir() / "hilfe" / f), read(fs::path(KARTEO_SOURCE_DIR) / "demo" / f)) << f;
}
