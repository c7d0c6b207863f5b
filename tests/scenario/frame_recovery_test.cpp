// The main loop's recovery point: a BREAK re-initialises, or ends the
// program when the last key was Esc; errors are shown and survived; Alt-X
// in a form wait; index files closed before an item runs.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "runtime/value/cp437.h"
#include "shell/actions.h"
#include "ui/status.h"
#include "app/engine.h"
#include "ui/message_box.h"
#include "ui/window.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
using namespace xb::literals;

namespace {
// The program with a test action behind item 1.9 (Verzeichnis).
void start_with_action(Scenario& s, MenuAction action) {
    // The lambda takes its own copy of action, since the program it starts goes on running after
    // this function has returned.
    s.start_dialog([action](App& app) {
        set_identity(app);
        register_menu_actions(app);
        add_menu_action(app, "PROZ1_9", action);
        main_loop(app);
    });
}

// The hotkey reaches item 1.9 only while pull-down 1 is the current one, so tests that move to
// another heading go back first.
void choose_item_9(Scenario& s) { s.type("z"); }
}  // namespace

TEST(FrameRecovery, BreakAfterEscEndsTheProgram) {
    Scenario s;
    start_with_action(s, [](App& app, MenuContext&) {
        // inkey(0) waits without a time limit, so the action is still running when the test sends
        // Esc. That Esc is then the last key when Break is thrown, which is the one case where
        // recovery ends the program.
        int k = app.console().inkey(0);  // the user presses Esc in the dialog
        if (k == key::esc) throw xb::Break{};
    });
    choose_item_9(s);
    s.press(key::esc);
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(FrameRecovery, BreakAfterAMessageBoxEscReinitialises) {
    Scenario s;
    start_with_action(s, [](App& app, MenuContext&) {
        clear_message(app);
        // meldung takes its text and its buttons from these globals, so they are filled in before
        // the call.
        app.globals()._mtext[1] = "Soll es nochmals versucht werden?";
        app.globals()._mbutton[1] = " ^Ja ";
        app.globals()._mbutton[2] = " ^Nein ";
        // Esc gives an answer other than "J", so the action breaks off. In contrast to the Esc
        // read by inkey in the test above, one that closes a message box must not end the program.
        if (meldung(app) != "J") throw xb::Break{};
    });
    s.press(key::right);  // another heading, to see the reset
    s.press(key::left);
    choose_item_9(s);
    // row_of gives -1 for a text that is not on the screen, so >= 0 asks only that it is shown on
    // some row.
    EXPECT_GE(s.row_of("Soll es nochmals versucht werden?"), 0);
    s.press(key::esc);
    EXPECT_FALSE(s.finished());
    // Re-initialised: the notice is back, pull-down 1 with item 1 current.
    EXPECT_EQ(s.column_of(24, "Karteo 1.28"), 0) << s.dump();
    // Row 4, column 5 is where the first item, "Öffnen", begins, so its attribute tells whether
    // the bar stands on it.
    EXPECT_EQ(s.attr_at(4, 5), 0x05);
    // The notice is centred: it is 24 characters long, and (80 - 24) / 2 = 28.
    EXPECT_EQ(s.column_of(23, "►Keine Tabelle geöffnet◄"), 28);
}

TEST(FrameRecovery, UnexpectedErrorInAnActionIsShownLoggedAndSurvived) {
    Scenario s({"TYPES.DBF"});
    start_with_action(s, [](App& app, MenuContext&) {
        // The object has a name so that it lives to the end of the action: PROZ1_9 must still be
        // the running procedure when the expression fails, as the error box is expected to name
        // it.
        xb::Proc proc(app.rt(), "PROZ1_9");
        // A table is left open on purpose, so that the recovery has something to close. The last
        // check of this test looks for the notice that no table is open.
        workspace(app).current().use("TYPES", xb::UseMode::Exclusive);
        // Adding a character to a number is a type mismatch. The expression goes through guarded,
        // the path on which the error is shown and logged.
        app.rt().guarded([&] { return app.rt().eval("1 + 'a'"); });
    });
    choose_item_9(s);
    EXPECT_GE(s.row_of("Bei der Ausführung von Karteo 1.28"), 0) << s.dump();
    // The detail line names the message and the procedure that failed.
    EXPECT_GE(s.column_of(13, "'TYPE MISMATCH"), 0) << s.dump();
    EXPECT_GE(s.column_of(13, "' in 'PROZ1_9' Zeile "), 0) << s.dump();
    // Enter closes the error box, after which the menu must be back with the program still
    // running.
    s.press(key::enter);
    EXPECT_FALSE(s.finished());
    EXPECT_EQ(s.column_of(4, "Öffnen"), 5) << s.dump();
    // Exactly one log is expected: none would mean the error was lost, two that it was handled
    // twice.
    int logs = 0;
    for (const auto& e : std::filesystem::directory_iterator(s.dir()))
        if (e.path().extension() == ".ERR") ++logs;
    EXPECT_EQ(logs, 1);
    // The recovery closed every table.
    EXPECT_EQ(s.column_of(23, "►Keine Tabelle geöffnet◄"), 28);
}

TEST(FrameRecovery, AltXInAFormWaitAsksOverTheFormAndReturns) {
    // Declared before s, so it is destroyed after it: the lambda running in the scenario writes to
    // it by reference.
    int after = 0;
    Scenario s;
    start_after_init(s, [&](App& app) {
        // This test never enters main_loop, so it binds Alt-X itself.
        bind_alt_x(app);
        app.console().say(18, 2, "Formular");
        // The text and the visible cursor are there so that the test can see the exit question
        // give both back.
        app.console().set_cursor(true);
        // Neither Alt-X nor the "n" that answers the question may end this wait. The first key it
        // returns is the "q" typed afterwards.
        after = app.rt().wait_key("_FELD");
    });
    s.press(key::alt_x);
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), 13) << s.dump();
    s.type("n");
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), -1);
    EXPECT_EQ(s.column_of(18, "Formular"), 2);
    EXPECT_TRUE(s.cursor_visible());
    s.type("q");
    // Waiting for the end makes sure that after has been written before it is compared.
    s.wait_exit();
    EXPECT_EQ(after, 'q');
}

TEST(FrameRecovery, IndexFilesAreClosedBeforeAnItemRunsUnlessIndexOn) {
    // -1 is not an order number, so an action that never ran cannot be mistaken for one that saw
    // order 0.
    int order_seen = -1;
    Scenario s({"TYPES.DBF"});
    s.start_dialog([&](App& app) {
        set_identity(app);
        register_menu_actions(app);
        add_menu_action(app, "PROZ1_9", [&](App& a, MenuContext&) {
            order_seen = workspace(a).current().index_ord();
        });
        add_menu_action(app, "PROZ1_6", [&](App& a, MenuContext&) {
            auto& area = workspace(a).current();
            area.use("TYPES", xb::UseMode::Exclusive);
            index_on(a, "NAME", "I_TYPES");
            a.globals().dateiname = "TYPES.DBF";
            set_table_open_enabling(a);
        });
        main_loop(app);
    });
    s.type("e");  // 1.6 opens the table with an index
    s.type("z");  // 1.9 sees the area with its index files closed
    // 0 means that no index controls the area. Had the index made by 1.6 stayed open, 1.9 would
    // see 1, as in IndexFilesStayOpenWhileIndexOn.
    EXPECT_EQ(order_seen, 0) << s.dump();
}

TEST(FrameDispatch, ATableItemAfterTheTableWentAwayDoesNothingAndIsShownDisabled) {
    bool browse_ran = false;
    Scenario s;
    s.start_dialog([&](App& app) {
        set_identity(app);
        register_menu_actions(app);
        // An action that enables everything but leaves no table open.
        add_menu_action(app, "PROZ1_6", [](App& a, MenuContext&) { set_table_open_enabling(a); });
        add_menu_action(app, "PROZ2_1", [&](App&, MenuContext&) { browse_ran = true; });
        main_loop(app);
    });
    s.type("e");
    s.press(key::right);
    // Items start on row 4, so 2.2 is on row 5. 0x30 is black on cyan; the 0x38 expected below is
    // the same background with dark grey text, the look of a disabled item.
    EXPECT_EQ(s.attr_at(5, 16), 0x30) << s.dump();  // 2.2 shown enabled for now
    // The screen still offers 2.1 as enabled, so the refusal has to come from a check made when
    // the item is chosen, not from the state that was drawn.
    s.press(key::enter);                           // 2.1
    EXPECT_FALSE(browse_ran);
    EXPECT_EQ(s.attr_at(5, 16), 0x38) << s.dump();  // redrawn disabled
}

TEST(FrameDispatch, HotkeyWithAnUmlaut) {
    Scenario s;
    s.start_dialog([&](App& app) {
        set_identity(app);
        register_menu_actions(app);
        add_menu_action(app, "PROZ1_9", [](App& a, MenuContext& menu) {
            (*menu._umpkt)[4] = "^Übersicht"_cp;
            // The flag tells the menu that its texts have changed, so that the new label is drawn.
            a.globals()._wahlchang = true;
        });
        main_loop(app);
    });
    s.type("z");
    // Item n stands on row n + 3, so item 4 is on row 7. The ^ only marks the hotkey and takes up
    // no column.
    EXPECT_EQ(s.column_of(7, "Übersicht"), 5) << s.dump();
    // The label has a capital Ü and the key typed is a small ü, so the match must ignore case for
    // umlauts too.
    s.type("ü");
    EXPECT_EQ(s.attr_at(7, 6), 0x08) << s.dump();  // current, disabled, not run
}

TEST(FrameStatusRows, DirectoryRowAtTheRootOfDriveC) {
    Scenario s;
    start_after_init(s, [](App& app) {
        app.rt().fs().change_dir("C:\\");
        _aktdirect(app, "BG+/N", 1);
        app.console().inkey(0);
    });
    // The label and "C:\" take 26 columns, and the other 54 must be blank. The root keeps its
    // single backslash.
    EXPECT_EQ(s.row_text(1), "Aktuelles Verzeichnis: C:\\" + std::string(80 - 26, ' ')) << s.dump();
    // 0x0B is bright cyan on black, the attribute for "BG+/N".
    EXPECT_EQ(s.attr_at(1, 0), 0x0B);
    s.press(key::enter);
    s.wait_exit();
}

TEST(FrameShutdown, ErasesTheScratchIndexFilesOfThisRunAndNoOtherIndex) {
    Scenario s;
    s.write_file("KUNDEN.NTX", "keep");
    // It shares the I_ prefix with the scratch file below, so erasing by name pattern would take
    // it too. Only files passed to note_scratch_file may go.
    s.write_file("I_ALT.NTX", "made by an earlier run: keep");
    start_with_action(s, [](App& app, MenuContext&) {
        app.rt().fs().memowrit("I_TYPES.NTX", "scratch");
        note_scratch_file(app, "I_TYPES.NTX");
    });
    choose_item_9(s);
    // The file has to survive the action itself; it is erased only when the program ends.
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "I_TYPES.NTX"));
    s.press(key::alt_x);
    s.type("j");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "I_TYPES.NTX"));
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "KUNDEN.NTX"));
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "I_ALT.NTX"));
}

TEST(FrameDispatch, MenuechoicRemovesWhatTheActionLeftAndRebindsAltX) {
    bool other_handler_ran = false;
    int after = 0;
    Scenario s;
    s.start_dialog([&](App& app) {
        set_identity(app);
        register_menu_actions(app);
        // 1.9 leaves a window on screen and Alt-X bound to something else.
        add_menu_action(app, "PROZ1_9", [&](App& a, MenuContext&) {
            fenster(a, 5, 30, 15, 70, a.globals()._fnwin, a.globals()._rtyp[1], true);
            a.console().say(8, 35, "Liegengelassen");
            a.console().set_key(key::alt_x, "ANDERS", [&](const xb::KeyCall&) { other_handler_ran = true; });
        });
        // 1.6 waits in a form.
        add_menu_action(app, "PROZ1_6", [&](App& a, MenuContext&) { after = a.rt().wait_key("_FELD"); });
        main_loop(app);
    });
    s.type("z");
    EXPECT_EQ(s.row_of("Liegengelassen"), -1) << s.dump();
    // Row 5, column 30 was the window's upper left corner.
    EXPECT_EQ(s.char_at(5, 30), 0xB2);  // the pattern is back under the window
    EXPECT_EQ(s.attr_at(15, 70), 3);    // and its shadow is gone
    s.type("e");
    // The key is tried in a form wait because there it goes through the binding that 1.9 had
    // replaced. Getting the exit question shows that it was bound again after the action.
    s.press(key::alt_x);  // in the form: the exit question, not the other handler
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), 13) << s.dump();
    s.type("n");
    s.type("q");
    EXPECT_FALSE(other_handler_ran);
    EXPECT_EQ(s.column_of(4, "Öffnen"), 5);
    s.press(key::alt_x);
    s.type("j");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(after, 'q');
}

TEST(FrameInitialize, SettingsAndLeftoverWorkFiles) {
    xb::Settings seen;
    Scenario s;
    // The two tables are spelt in different case, so on a host that tells case apart the erasing
    // must ignore it.
    s.write_file("_temp.dbf", "left over");
    s.write_file("_TEMP1.DBF", "left over");
    s.write_file("_temp1.dbt", "not a work file of the initialisation");
    s.start_dialog([&](App& app) {
        set_identity(app);
        app.rt().settings().exact = false;  // the runtime's default before the first start
        initialize(app);
        // The settings are copied out, because they are compared only after the program has ended.
        seen = app.rt().settings();
    });
    s.wait_exit();
    EXPECT_TRUE(seen.exact);
    EXPECT_TRUE(seen.century);
    EXPECT_TRUE(seen.confirm);
    EXPECT_FALSE(seen.deleted);
    EXPECT_FALSE(seen.bell);
    EXPECT_FALSE(seen.cancel);
    EXPECT_TRUE(seen.exclusive);
    EXPECT_EQ(seen.date_format, xb::DateFormat::German);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_temp.dbf"));
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_TEMP1.DBF"));
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "_temp1.dbt"));
}

TEST(FrameDispatch, IndexFilesStayOpenWhileIndexOn) {
    int order_seen = -1;
    Scenario s({"TYPES.DBF"});
    s.start_dialog([&](App& app) {
        set_identity(app);
        register_menu_actions(app);
        add_menu_action(app, "PROZ1_9", [&](App& a, MenuContext&) {
            order_seen = workspace(a).current().index_ord();
        });
        add_menu_action(app, "PROZ1_6", [&](App& a, MenuContext&) {
            workspace(a).current().use("TYPES", xb::UseMode::Exclusive);
            index_on(a, "NAME", "I_TYPES");
            a.globals().dateiname = "TYPES.DBF";
            // This flag is what sets the test apart from
            // IndexFilesAreClosedBeforeAnItemRunsUnlessIndexOn; with it, 1.9 must find order 1
            // still in control.
            a.globals()._indexon = true;
            set_table_open_enabling(a);
        });
        main_loop(app);
    });
    s.type("e");
    s.type("z");  // index files are closed only while _INDEXON is false
    EXPECT_EQ(order_seen, 1) << s.dump();
}

TEST(FrameRecovery, TheFadeInIsNotRepeatedAfterARecovery) {
    Scenario s;
    s.start_dialog([](App& app) {
        set_identity(app, "DOS");
        register_menu_actions(app);
        // The last key is the "z" that chose the item, not Esc, so this Break leads to a new
        // initialisation and not to the end.
        add_menu_action(app, "PROZ1_9", [](App&, MenuContext&) { throw xb::Break{}; });
        main_loop(app);
    });
    const double first = s.now();
    EXPECT_GE(first, 127 * 0.035 - 1e-6);  // LIGHTON(35) after the first screen
    s.type("z");
    EXPECT_EQ(s.column_of(24, "Karteo 1.28"), 0) << s.dump();  // initialised again
    // A second fade-in would add 127 * 0.035 = 4.445 s to the clock, so a limit of one second
    // rules it out.
    EXPECT_LT(s.now() - first, 1.0);
}
