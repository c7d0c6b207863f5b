// INDIZIERE and "Indexpflege": the progress bar for empty, one-record and
// larger tables, the messages of a missing table and of missing arguments,
// REINDEX with and without an open index, and the scratch files.
#include <gtest/gtest.h>

#include <filesystem>

#include "query/index_build.h"
#include "runtime/db/ntx_index.h"
#include "query_support.h"
#include "runtime/value/cp437.h"
#include "ui/window.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

// Checks index building on two levels. Some tests call the build functions inside the program
// through start_after_init, store what they see in captured variables and check it after
// wait_exit; the others go through the menu and look at screen, globals and files. The flag
// _showbalke must be on while the bar is drawn and off afterwards. An index file belongs to the
// session that built it and goes when the program ends, however that happens.
TEST(QueryIndex, BarIsFullAtTheEndForEveryTableSize) {
    // The box drawn, BALKEN once per record as the engine calls it, then the
    // final fill: 26 full cells in columns 27..52, nothing beyond.
    for (std::uint32_t records : {0u, 1u, 2u, 24u, 25u, 26u, 1000u}) {
        Scenario s;
        std::string row;
        int blocks_before_fill = 0;
        start_after_init(s, [&](App& app) {
            std::vector<Kunde> rows(records, Kunde{"A", "B", 1, 2020, 1, 1, true});
            make_kunden(app, rows);
            auto& g = app.globals();
            g._showbalke = true;
            IndexRequest r{"KUNDEN", "I_KUNDEN", "NAME", "C", false, g._fmess1};
            draw_index_box(app, r, index_box(r.ntxname));
            for (std::uint32_t i = 0; i < records; ++i) balken(app, true);
            // Counted before finish_index_bar, since afterwards the bar is full in any case and
            // would say nothing about the progress. 219 is the full block of code page 437, and
            // each comparison adds 0 or 1.
            for (int c = 27; c <= 52; ++c) blocks_before_fill += app.console().cell(12, c).ch == 219;
            finish_index_bar(app);
            // Keys computed beyond the records (the engine's type check)
            // draw nothing past the bar.
            for (int i = 0; i < 10; ++i) balken(app, true);
            // Reads one column more than the bar has: 27 to 52 are the 26 cells, and column 53
            // lands in row[26] to show that nothing was drawn past the end.
            for (int c = 27; c <= 53; ++c) row += static_cast<char>(app.console().cell(12, c).ch);
            g._showbalke = false;
        });
        s.wait_exit();
        EXPECT_EQ(row.substr(0, 26), std::string(26, static_cast<char>(219))) << records;
        // Without the cast a signed char would hold 219 as -37, and the check could never fail.
        EXPECT_NE(static_cast<unsigned char>(row[26]), 219) << records;
        // The bar advances with the records: about one cell per 1/25 of them.
        if (records >= 25) {
            // With 25 records each call is worth about one cell, with 1000 about every fortieth;
            // 23 of 26 leaves room for rounding.
            EXPECT_GE(blocks_before_fill, 23) << records;
        }
        // An empty table never calls balken, so its full bar comes from the final fill alone.
        if (records == 0) {
            EXPECT_EQ(blocks_before_fill, 0);
        }
    }
}

TEST(QueryIndex, DialogBuildLeavesNoBox) {
    for (std::uint32_t records : {0u, 1u, 300u}) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [&](App& a) {
            // All rows are equal, so 300 records also mean 300 duplicate keys; with none the mode
            // must still switch on.
            open_kunden(a, std::vector<Kunde>(records, Kunde{"A", "B", 1, 2020, 1, 1, true}));
        }, &app);
        s.press(key::right);
        s.press('i');
        s.type("NAME+ORT");
        s.press(key::enter);
        EXPECT_EQ(s.row_of("Erstelle:"), -1) << s.dump();
        EXPECT_EQ(s.row_of("[KUNDEN.DBF]"), -1);
        EXPECT_TRUE(app.load()->globals()._indexon) << records;
        EXPECT_FALSE(app.load()->globals()._showbalke);
        // The bar call is added once, behind the whole expression, not to each field in it.
        EXPECT_EQ(std::string(s.read_file("I_KUNDEN.NTX").c_str() + 22), "NAME+ORT+Balken( .T.)");
    }
}

TEST(QueryIndex, MissingTableAndMissingArgumentsAreReportedOnRow24) {
    Scenario s;
    // Both start as true, so the checks for false also prove that the calls were made.
    bool missing = true, too_few = true;
    std::string row_missing, row_few;
    start_after_init(s, [&](App& app) {
        make_kunden(app, kunden());
        IndexRequest r{"NOSUCH", "I_NOSUCH", "NAME", "C", false, "W+/N"};
        missing = indiziere(app, r);
        // Row 24 is copied before the next call, which reports on the same row and would overwrite
        // this message.
        std::string line;
        for (int c = 0; c < 80; ++c) line += static_cast<char>(app.console().cell(24, c).ch);
        // The cells hold code page 437 bytes, while the expected texts with their umlauts are
        // UTF-8.
        row_missing = xb::utf8_from_cp437(line);
        too_few = indiziere(app, std::vector<std::string>{"KUNDEN", "I_KUNDEN"});
        line.clear();
        for (int c = 0; c < 80; ++c) line += static_cast<char>(app.console().cell(24, c).ch);
        row_few = xb::utf8_from_cp437(line);
    });
    s.wait_exit();
    EXPECT_FALSE(missing);
    EXPECT_FALSE(too_few);
    EXPECT_NE(row_missing.find("Die Tabelle NOSUCH.DBF konnte nicht gefunden werden!"), std::string::npos) << row_missing;
    EXPECT_NE(row_few.find("Fehler bei der Parameterübergabe an die Funktion 'INDIZIERE'"), std::string::npos) << row_few;
    EXPECT_FALSE(fs::exists(s.dir() / "I_NOSUCH.NTX"));
}

TEST(QueryIndex, IndexpflegeWithAndWithoutAnOpenIndex) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    s.press(key::right);
    s.press('p');
    EXPECT_GE(s.row_of("Sie haben gerade keine Indexdatei offen!!"), 0) << s.dump();
    EXPECT_GE(s.row_of("Bitte zuerst eine Indexdatei öffnen!"), 0);
    s.press(key::enter);
    s.press('i');
    s.type("ORT");
    s.press(key::enter);
    // A record changed behind the index's back: REINDEX puts it in order.
    App& a = *app.load();
    auto& area = workspace(a).current();
    // With the order open, PUT would update the key itself and REINDEX would have nothing to
    // repair.
    area.close_orders();
    area.go_to(2);
    // AAA sorts before every other town, so record 2 must come first once the index is rebuilt.
    area.put("ORT", xb::Value::chr("AAA"));
    // Attaches the same file again, which still holds the old key of record 2.
    xb::set_index(workspace(a), workspace(a).current_number(), {"I_KUNDEN"});
    s.press('p');
    EXPECT_GE(s.row_of("Indexdatei erfolgreich aktualisiert!"), 0) << s.dump();
    s.press(key::enter);
    area.go_top();
    EXPECT_EQ(area.recno(), 2u);
}

// Alt-X, and an end without it (the input gone, as on a hang-up or a
// signal): either way the scratch index goes and the user's files stay.
TEST(QueryIndex, EveryEndErasesTheIndexFileAndNothingElse) {
    const fs::path demo = fs::path(KARTEO_SOURCE_DIR) / "demo";
    for (bool alt_x : {true, false}) {
        SCOPED_TRACE(alt_x ? "Alt-X" : "input gone");
        Scenario s({(demo / "KUNDEN.DBF").string(), (demo / "KUNDEN.DBT").string()});
        s.start({"WIN"});
        s.press(0);  // Alt-D
        s.type("f");
        s.press(key::enter);
        s.press(key::right);
        s.press('i');
        s.type("NAME");
        s.press(key::enter);
        ASSERT_TRUE(fs::exists(s.dir() / "I_KUNDEN.NTX"));
        // Named like a scratch index but not built by the program: erasing by the pattern I_*.NTX
        // instead of the noted names would take it too.
        s.write_file("I_OTHER.NTX", "keep");
        if (alt_x) {
            s.press(key::alt_x);
            // Alt-X asks first, and 'j' confirms; without it the program would not end and
            // wait_exit would have nothing to wait for.
            s.press('j');
            s.wait_exit();
        } else {
            s.hang_up();
        }
        EXPECT_FALSE(fs::exists(s.dir() / "I_KUNDEN.NTX"));
        EXPECT_TRUE(fs::exists(s.dir() / "I_OTHER.NTX"));
        EXPECT_TRUE(fs::exists(s.dir() / "KUNDEN.DBF"));
    }
}

TEST(QueryIndex, BuildRestoresTheScreenAndSwitchesTheCursorOn) {
    Scenario s;
    bool built = false, cursor = false, same = false;
    start_after_init(s, [&](App& app) {
        make_kunden(app, kunden());
        auto& con = app.console();
        const std::string before = con.save_screen(0, 0, 24, 79);
        // Switched off on purpose, so that a cursor found on afterwards can only come from the
        // build.
        con.set_cursor(false);
        app.globals()._showbalke = true;
        built = indiziere(app, IndexRequest{"KUNDEN", "I_KUNDEN", "BETRAG", "C", false, app.globals()._fmess1});
        app.globals()._showbalke = false;
        cursor = con.cursor();
        // Taken inside the program, while its console still exists. Both copies cover all 25 rows
        // and 80 columns, so any rest of the box makes them differ.
        const std::string after = con.save_screen(0, 0, 24, 79);
        same = after == before;

    });
    s.wait_exit();
    EXPECT_TRUE(built);
    EXPECT_TRUE(cursor);
    EXPECT_TRUE(same);
}
