// Online help: F1 with the help table missing, with no entry, and with an
// entry whose window and text are shown until Esc.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame_support.h"
#include "tables_lock_holder.h"
#include "runtime/db/ntx_index.h"
#include "runtime/forms/read.h"
#include "app/engine.h"
#include "ui/menu.h"
#include "utilities/help.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {
// True when the directory holds the name in any case, as DOS names are.

// Adds one help record to the help table of the current directory.
void add_help_entry(App& app, const std::string& key, int top, int left, int bottom, int right,
                    const std::string& text) {
    auto& ws = workspace(app);
    // Remembered so that the caller gets its own work area back. In xBase, selecting area 0 means
    // the lowest unused one, so a table the caller has open is not closed by this helper.
    const int before = ws.current_number();
    ws.select(0);
    auto& area = ws.current();
    area.use("help.dbf", xb::UseMode::Exclusive);
    // The index is opened before the record is added, so the new key goes into it as well. A
    // record added without it would be missing from help.ntx and F1 would not find it.
    xb::set_index(ws, ws.current_number(), {"help"});
    area.append_blank();
    area.put(std::string_view("_LOOKIT"), xb::Value::chr(key));
    area.put(std::string_view("_TOP"), xb::Value::number(top, 2, 0));
    area.put(std::string_view("_LEFT"), xb::Value::number(left, 2, 0));
    area.put(std::string_view("_BOTTOM"), xb::Value::number(bottom, 2, 0));
    area.put(std::string_view("_RIGHT"), xb::Value::number(right, 2, 0));
    area.put(std::string_view("_HELPSCR"), xb::Value::memo(text));
    // Gives up the exclusive use of the table; left open, it would stand in the way when F1 opens
    // it.
    area.close();
    ws.select(before);
}

bool has_file(const fs::path& dir, std::string name) {
    auto lower = [](std::string s) {
        // The cast matters for bytes above 127: where char is signed they are negative, and
        // tolower is undefined for negative values other than EOF.
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const auto& e : fs::directory_iterator(dir))
        if (lower(e.path().filename().string()) == lower(name)) return true;
    return false;
}
}  // namespace

TEST(FrameHelp, KeyIsProcedureVariableAndCodeIn40Characters) {
    // The parts follow each other without padding and the blanks come at the end: 10 + 10 + 4
    // characters and 16 blanks make 40.
    EXPECT_EQ(help_key("LISTEN_DRU", "_MAINHEADE", "P4_1"),
              "LISTEN_DRU_MAINHEADEP4_1" + std::string(16, ' '));
    EXPECT_EQ(help_key("makemenu", "", "1"), "MAKEMENU1" + std::string(31, ' '));
    // Overlong parts are cut to 10, 15 and 10 characters. That makes 35, and five blanks fill the
    // key, so the last five positions stay blank even with the longest parts.
    EXPECT_EQ(help_key("ABCDEFGHIJKL", "V234567890123456789", "CODE_LONGER_THAN_10").size(), 40u);
    EXPECT_EQ(help_key("ABCDEFGHIJKL", "V234567890123456789", "CODE_LONGER_THAN_10"),
              "ABCDEFGHIJV23456789012345CODE_LONGE" + std::string(5, ' '));
}

TEST(FrameHelp, F1TwiceWithTheHelpTableMissing) {
    Scenario s;
    start_program(s);
    s.press(key::f1);
    EXPECT_GE(s.row_of("Die Hilfe-Datei konnte nicht gefunden werden!"), 0) << s.dump();
    EXPECT_GE(s.row_of("Bitte den Fehler selbst eruieren!"), 0);
    // Closing the message leaves an empty help table behind, complete with memo file and index.
    // This is why the second F1 finds a table but no entry and shows a different text.
    s.press(key::enter);
    EXPECT_EQ(s.row_of("Die Hilfe-Datei konnte nicht gefunden werden!"), -1);
    EXPECT_TRUE(has_file(s.dir(), "help.dbf")) << s.dump();
    EXPECT_TRUE(has_file(s.dir(), "help.dbt"));
    EXPECT_TRUE(has_file(s.dir(), "help.ntx"));
    EXPECT_FALSE(has_file(s.dir(), "temp.dbf"));
    s.press(key::f1);
    EXPECT_GE(s.row_of("Dazu ist im Moment keine Online-Hilfe verfügbar!"), 0) << s.dump();
    s.press(key::enter);
    EXPECT_EQ(s.row_of("Dazu ist im Moment"), -1);
    EXPECT_EQ(s.column_of(4, "Öffnen"), 5);
    // The size is tested first in the condition because size() - 1 on an empty list wraps round to
    // a huge index.
    EXPECT_EQ(s.tones().size() >= 2 && s.tones()[s.tones().size() - 1].frequency == 100, true);
}

TEST(FrameHelp, EntryShowsItsWindowUntilEscAndRebuildsAMissingIndex) {
    Scenario s;
    s.start_dialog([](App& app) {
        set_identity(app);
        // Creates the help files, so the table can be opened a few lines below.
        dohelp(app);
        auto& ws = workspace(app);
        ws.select(1);
        auto& area = ws.current();
        area.use("help.dbf", xb::UseMode::Exclusive);
        // The record is added without opening the index, and the index file is erased afterwards.
        // The entry can therefore be found only if HELP builds the index anew from the table.
        area.append_blank();
        // The key F1 asks for in the main menu with the first pull-down: the number after _taste
        // is right-aligned in five places, and the code is 1.
        area.put(std::string_view("_LOOKIT"), xb::Value::chr(help_key("MAKEMENU", "_taste    1", "1")));
        area.put(std::string_view("_TOP"), xb::Value::number(5, 2, 0));
        area.put(std::string_view("_LEFT"), xb::Value::number(10, 2, 0));
        area.put(std::string_view("_BOTTOM"), xb::Value::number(15, 2, 0));
        area.put(std::string_view("_RIGHT"), xb::Value::number(60, 2, 0));
        area.put(std::string_view("_HELPSCR"), xb::Value::memo("Hilfe zum Datei-Menü\r\nZweite Zeile"));
        area.close();
        // The exit erases no index; a lost one is rebuilt by HELP.
        app.rt().fs().erase("help.ntx");
        register_menu_actions(app);
        main_loop(app);
    });
    s.press(key::f1);
    // The title is centred on the frame: columns 10 to 60 have their middle at 35, and nine
    // characters around it start at 31. The text begins one row below the top and two columns
    // right of the left edge.
    EXPECT_EQ(s.column_of(5, "► HILFE ◄"), 31) << s.dump();
    EXPECT_EQ(s.column_of(6, "Hilfe zum Datei-Men"), 12);
    EXPECT_EQ(s.column_of(7, "Zweite Zeile"), 12);
    EXPECT_EQ(s.attr_at(15, 60), 8);  // shadow inside the record's rectangle
    s.press(key::f1);                 // F1 is unbound while the help is shown
    EXPECT_EQ(s.column_of(5, "► HILFE ◄"), 31);
    s.press(key::esc);
    EXPECT_EQ(s.column_of(5, "► HILFE ◄"), -1);
    EXPECT_EQ(s.column_of(4, "Öffnen"), 5);
    EXPECT_TRUE(has_file(s.dir(), "help.ntx"));
}

TEST(FrameHelp, F1InAFormWaitUsesTheFieldAndGivesEverythingBack) {
    // Ends as w: both F1 and the Esc that closes the help must be used up by HELP and not be
    // returned by the wait.
    int key_after = 0;
    std::string colour_after;
    Scenario s;
    start_after_init(s, [&](App& app) {
        dohelp(app);
        auto& ws = workspace(app);
        ws.select(1);
        auto& area = ws.current();
        area.use("help.dbf", xb::UseMode::Exclusive);
        xb::set_index(ws, 1, {"help"});
        area.append_blank();
        area.put(std::string_view("_LOOKIT"), xb::Value::chr(help_key("TESTDLG", "_FELD", "P9_9")));
        area.put(std::string_view("_TOP"), xb::Value::number(2, 2, 0));
        area.put(std::string_view("_LEFT"), xb::Value::number(40, 2, 0));
        area.put(std::string_view("_BOTTOM"), xb::Value::number(8, 2, 0));
        area.put(std::string_view("_RIGHT"), xb::Value::number(78, 2, 0));
        area.put(std::string_view("_HELPSCR"), xb::Value::memo("Geben Sie hier den Namen ein."));
        area.close();
        ws.select(3);  // the dialog works in area 3
        // Supplies the code part of the key. The procedure part comes from the Proc object below
        // and the variable part from wait_key, and together they must equal the key stored above.
        app.globals()._proz_ = "P9_9";
        xb::Proc proc(app.rt(), "TESTDLG");
        // Colour, position and cursor are set to recognisable values just before the wait, so that
        // each can be checked for being given back after the help.
        app.console().set_color("W+/B");
        app.console().set_pos(18, 30);
        app.console().set_cursor(true);
        key_after = app.rt().wait_key("_FELD");
        colour_after = app.console().color();
        EXPECT_EQ(ws.current_number(), 3);
        // F1 is unbound while the help is on the screen, so this shows that the binding has been
        // put back.
        EXPECT_TRUE(app.console().key_binding(28) == "HELP");
    });
    s.press(key::f1);
    EXPECT_EQ(s.column_of(3, "Geben Sie hier den Namen ein."), 42) << s.dump();
    EXPECT_FALSE(s.cursor_visible());
    s.press(key::esc);
    EXPECT_EQ(s.column_of(3, "Geben Sie hier"), -1);
    EXPECT_EQ(s.cursor_row(), 18);
    EXPECT_EQ(s.cursor_col(), 30);
    EXPECT_TRUE(s.cursor_visible());
    s.type("w");
    s.wait_exit();
    EXPECT_EQ(key_after, 'w');
    EXPECT_EQ(colour_after, "W+/B");
}

TEST(FrameHelp, AClickOnTheHelpWindowsCornerClosesIt) {
    Scenario s;
    s.set_mouse(true);
    s.start_dialog([](App& app) {
        set_identity(app);
        dohelp(app);
        add_help_entry(app, help_key("MAKEMENU", "_taste    1", "1"), 5, 10, 15, 60, "Hilfetext");
        register_menu_actions(app);
        main_loop(app);
    });
    s.press(key::f1);
    ASSERT_EQ(s.column_of(5, "► HILFE ◄"), 31) << s.dump();
    // Character 254 in the top left corner is the mark that closes the window, so the click has to
    // hit row 5, column 10 exactly.
    EXPECT_EQ(s.char_at(5, 10), 254);
    s.click(5, 11);  // beside the corner: nothing happens
    EXPECT_EQ(s.column_of(5, "► HILFE ◄"), 31) << s.dump();
    s.click(5, 10);
    EXPECT_EQ(s.column_of(5, "► HILFE ◄"), -1) << s.dump();
    EXPECT_EQ(s.column_of(4, "Öffnen"), 5);
    EXPECT_FALSE(s.finished());
}

TEST(FrameHelp, AClickOnTheF1CellOfTheBarAsksForHelp) {
    // The key name F1 fills two cells, columns 2 and 3, and both must react. A new scenario is
    // needed for each, because the first F1 creates the help table and the message about the
    // missing file would not come again.
    for (int col : {2, 3}) {
        Scenario s;
        s.set_mouse(true);
        start_program(s);
        s.press(key::down);  // the function-key bar replaces the notice
        s.click(24, col);
        EXPECT_GE(s.row_of("Die Hilfe-Datei konnte nicht gefunden werden!"), 0) << col << s.dump();
        s.press(key::enter);
    }
    Scenario s;
    s.set_mouse(true);
    start_program(s);
    s.press(key::down);
    s.click(24, 4);  // the description, not the key name
    EXPECT_EQ(s.row_of("Die Hilfe-Datei konnte nicht gefunden werden!"), -1) << s.dump();
}

TEST(FrameHelp, F1InThePopUpMenuLooksUpItsRowAndColumn) {
    int chosen = -1;
    Scenario s;
    start_after_init(s, [&](App& app) {
        dohelp(app);
        // Row 6 and column 47, two digits each: " 647".
        add_help_entry(app, help_key("MAKEMENU", "_taste    2", " 647"), 10, 5, 16, 45,
                       "Hilfe zum zweiten Eintrag");
        // The menu starts on its second item, which gives the 2 in the help key. After the help is
        // closed, Enter must still choose that item, so the position has survived.
        chosen = togglemenu(app, 2, {"^Eins", "^Zwei"}, {"m1", "m2"}, 6, 47);
    });
    s.press(key::f1);
    EXPECT_EQ(s.row_of("Hilfe zum zweiten Eintrag"), 11) << s.dump();
    s.press(key::esc);
    EXPECT_EQ(s.row_of("Hilfe zum zweiten Eintrag"), -1);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(chosen, 2);
}

TEST(FrameHelp, AHelpTableAnotherProgramHoldsIsAskedAboutNotLogged) {
    Scenario s;
    s.start_dialog([](App& app) {
        set_identity(app);
        dohelp(app);
        register_menu_actions(app);
        main_loop(app);
    });
    LockHolder other((s.dir() / "help.dbf").string());
    // Without the lock the rest would prove nothing, so the test stops here if it was not
    // obtained.
    ASSERT_TRUE(other.locked());
    s.press(key::f1);
    EXPECT_GE(s.row_of("Netzwerkfehler!!"), 0) << s.dump();
    s.type("j");  // two more attempts, then the question again
    EXPECT_GE(s.row_of("Netzwerkfehler!!"), 0) << s.dump();
    // Released before the next answer, so the following attempt succeeds. The table is empty,
    // which is why the message about missing help appears then.
    other.release();
    s.type("j");
    EXPECT_GE(s.row_of("Dazu ist im Moment keine Online-Hilfe verfügbar!"), 0) << s.dump();
    s.press(key::enter);
    // A second holder, because the first has given up its lock. It tests the other answer, n.
    LockHolder again((s.dir() / "help.dbf").string());
    ASSERT_TRUE(again.locked());
    s.press(key::f1);
    s.type("n");  // giving up abandons the help: back to the menu
    EXPECT_EQ(s.row_of("Netzwerkfehler!!"), -1) << s.dump();
    EXPECT_EQ(s.column_of(4, "Öffnen"), 5);
    EXPECT_FALSE(s.finished());
    // A table held elsewhere is a matter for a question, so no error log may have been written
    // along the way.
    for (const auto& e : fs::directory_iterator(s.dir())) EXPECT_NE(e.path().extension(), ".ERR");
}

TEST(FrameHelp, AMissingMemoFileCountsAsAMissingHelpTable) {
    Scenario s;
    s.start_dialog([](App& app) {
        set_identity(app);
        dohelp(app);
        // Just the memo file is removed; table and index stay. F1 must still report the help as
        // missing, and confirming the message must bring the memo file back.
        app.rt().fs().erase("help.dbt");
        register_menu_actions(app);
        main_loop(app);
    });
    s.press(key::f1);
    EXPECT_GE(s.row_of("Die Hilfe-Datei konnte nicht gefunden werden!"), 0) << s.dump();
    s.press(key::enter);
    EXPECT_TRUE(has_file(s.dir(), "help.dbt"));
    s.press(key::f1);
    EXPECT_GE(s.row_of("Dazu ist im Moment keine Online-Hilfe verfügbar!"), 0) << s.dump();
    s.press(key::enter);
}

TEST(FrameHelp, ARecordWithoutAWindowDoesNotHangOrCrash) {
    // A help record typed in by hand with its rectangle left blank.
    Scenario s;
    s.start_dialog([](App& app) {
        set_identity(app);
        dohelp(app);
        // All four edges are 0, so the window has neither height nor width. The test asks for no
        // particular picture, only that Esc leads back to a working menu.
        add_help_entry(app, help_key("MAKEMENU", "_taste    1", "1"), 0, 0, 0, 0, "Text");
        register_menu_actions(app);
        main_loop(app);
    });
    s.press(key::f1);
    s.press(key::esc);
    EXPECT_EQ(s.column_of(4, "Öffnen"), 5) << s.dump();
    EXPECT_FALSE(s.finished());
}

TEST(FrameHelp, AfterTheHelpTheFieldKeepsItsTextAndCursor) {
    std::string value_after;
    Scenario s;
    start_after_init(s, [&](App& app) {
        dohelp(app);
        // The code is a single blank, which disappears in the trailing blanks of the 40-character
        // key, so this entry matches a field without a code.
        add_help_entry(app, help_key("TESTDLG", "_NAME", " "), 2, 40, 8, 78, "Name eingeben");
        xb::Proc proc(app.rt(), "TESTDLG");
        app.console().set_cursor(true);
        // The ten blanks fix the width of the field. This is why the result is abc followed by
        // seven blanks.
        xb::Value name = xb::Value::chr(std::string(10, ' '));
        xb::GetList gets(app.rt());
        gets.say_get(18, 10, "Name: ", name, "_NAME");
        gets.read();
        value_after = name.text();
    });
    s.type("ab");
    const int col = s.cursor_col();
    // The label starts in column 10 and has six characters, one free column follows, so the field
    // begins at 17. Two typed letters move the cursor to 19.
    EXPECT_EQ(col, 19);  // the field starts one column after its label
    s.press(key::f1);
    EXPECT_EQ(s.row_of("Name eingeben"), 3) << s.dump();
    s.press(key::esc);
    EXPECT_EQ(s.row_of("Name eingeben"), -1);
    EXPECT_EQ(s.cursor_row(), 18);
    EXPECT_EQ(s.cursor_col(), col);
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.column_of(18, "ab"), 17);
    // Typing on shows more than a restored cursor: the letter has to land behind ab in the field's
    // own text, not at its beginning.
    s.type("c");
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(value_after, "abc       ");
}
