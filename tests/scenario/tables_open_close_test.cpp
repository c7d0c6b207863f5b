// Opening and closing tables: the lock retry against a second process, the
// "Öffnen" and "Schließen" actions through the menu, the table-name dialog.
#include <gtest/gtest.h>


#include "frame_support.h"
#include "tables_lock_holder.h"
#include "runtime/db/workspace.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/table_helpers.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

int count_tones(const Scenario& s, double freq, double dur) {
    int n = 0;
    for (const auto& t : s.tones())
        if (t.frequency == freq && t.duration == dur) ++n;
    return n;
}

TEST(TablesUsenet, LockedTableRetriesWithJThenAbandonsWithN) {
    Scenario s({"TYPES.DBF"});
    LockHolder holder((s.dir() / "TYPES.DBF").string());
    ASSERT_TRUE(holder.locked());
    bool broke = false;
    bool open_after = true;
    start_after_init(s, [&](App& app) {
        try {
            usenet(app, "TYPES.DBF", true);
        } catch (const xb::Break&) {
            broke = true;
        }
        open_after = table_open(app);
    });
    EXPECT_NE(s.row_of("Netzwerkfehler!!"), -1) << s.dump();
    EXPECT_NE(s.row_of("Öffnen der Datenbank 'TYPES.DBF' zur Zeit"), -1);
    EXPECT_NE(s.row_of("nicht möglich! Soll es nochmals versucht werden?"), -1);
    EXPECT_EQ(count_tones(s, 800, 10), 1);
    s.type("j");  // a fresh series of two attempts, then the question again
    EXPECT_NE(s.row_of("Netzwerkfehler!!"), -1) << s.dump();
    EXPECT_EQ(count_tones(s, 800, 10), 2);
    s.type("n");
    s.wait_exit();
    EXPECT_TRUE(broke);
    EXPECT_FALSE(open_after);
}

TEST(TablesUsenet, ReleasedLockOpensOnTheRetry) {
    Scenario s({"TYPES.DBF"});
    LockHolder holder((s.dir() / "TYPES.DBF").string());
    ASSERT_TRUE(holder.locked());
    bool open_after = false;
    start_after_init(s, [&](App& app) {
        usenet(app, "TYPES.DBF", true);
        open_after = table_open(app);
    });
    EXPECT_NE(s.row_of("Netzwerkfehler!!"), -1) << s.dump();
    holder.release();
    s.type("j");
    s.wait_exit();
    EXPECT_TRUE(open_after);
}

TEST(TablesUsenet, AKeyDuringTheWaitEndsItAndIsSwallowed) {
    Scenario s({"TYPES.DBF"});
    LockHolder holder((s.dir() / "TYPES.DBF").string());
    ASSERT_TRUE(holder.locked());
    s.pause_timed_waits(true);
    bool broke = false;
    start_after_init(s, [&](App& app) {
        try {
            usenet(app, "TYPES.DBF", true);
        } catch (const xb::Break&) {
            broke = true;
        }
    });
    const double t0 = s.now();
    EXPECT_EQ(s.row_of("Netzwerkfehler!!"), -1);  // waiting after the first attempt
    s.type("x");  // ends the first wait
    s.type("y");  // ends the second wait
    EXPECT_LT(s.now() - t0, 1.0);
    // Neither key reached the question: it still waits for its answer.
    EXPECT_NE(s.row_of("Netzwerkfehler!!"), -1) << s.dump();
    EXPECT_FALSE(broke);
    s.pause_timed_waits(false);
    s.type("n");
    s.wait_exit();
    EXPECT_TRUE(broke);
}

// Declining the question abandons "Öffnen" to the main loop's recovery
// point: the menu is back, no table open.
TEST(TablesUsenet, DecliningInTheMenuActionReturnsToTheMenu) {
    Scenario s({"TYPES.DBF"});
    LockHolder holder((s.dir() / "TYPES.DBF").string());
    ASSERT_TRUE(holder.locked());
    start_program(s);
    s.press(key::enter);  // Öffnen: the preview already meets the lock
    EXPECT_NE(s.row_of("Netzwerkfehler!!"), -1) << s.dump();
    s.type("n");
    EXPECT_EQ(s.row_of("Netzwerkfehler!!"), -1) << s.dump();
    EXPECT_EQ(s.row_of("[*.DBF]"), -1);
    EXPECT_FALSE(s.finished());
    EXPECT_NE(s.row_text(23).find("Keine Tabelle"), std::string::npos) << s.dump();
}

// "Öffnen" from the Datei menu with Enter on its first item.
void open_from_menu(Scenario& s) {
    start_program(s);
    s.press(key::enter);
}

TEST(TablesOpen, ChoosingATableOpensItAndEnablesTheMenu) {
    Scenario s({"TYPES.DBF", "WIDE.DBF"});
    open_from_menu(s);
    EXPECT_EQ(s.column_of(11, "[*.DBF]"), 15) << s.dump();
    s.press(key::down);
    s.press(key::enter);
    EXPECT_EQ(s.row_of("[*.DBF]"), -1) << s.dump();
    EXPECT_NE(s.row_text(23).find("WIDE"), std::string::npos) << s.dump();
    // "Schließen" reports the table by the name chosen.
    s.type("s");
    EXPECT_NE(s.row_of("Die Tabelle WIDE.DBF ist nun geschlossen!"), -1) << s.dump();
    s.press(key::enter);
}

TEST(TablesOpen, EscInTheChooserLeavesNoTableOpen) {
    Scenario s({"TYPES.DBF", "WIDE.DBF"});
    open_from_menu(s);
    s.press(key::enter);  // TYPES.DBF
    ASSERT_NE(s.row_text(23).find("TYPES"), std::string::npos) << s.dump();
    s.press(key::enter);  // Öffnen again: the open table is closed first
    EXPECT_EQ(s.column_of(6, "TYPES.DBF"), 15) << s.dump();  // closed before the chooser: listed
    s.press(key::esc);
    EXPECT_EQ(s.row_text(23).find("TYPES"), std::string::npos) << s.dump();
    s.type("s");  // Schließen is disabled now: nothing happens
    EXPECT_EQ(s.row_of("ist nun geschlossen"), -1) << s.dump();
}

TEST(TablesDbfnam, UntouchedEntryIsRefusedThenANameIsAccepted) {
    Scenario s({"TYPES.DBF"});
    bool ok = false;
    std::string name = "unset";
    start_after_init(s, [&](App& app) { ok = _dbfnam(app, app.globals()._fnwin, 7, 13, name); });
    EXPECT_EQ(s.column_of(8, "DBF-Name:"), 15) << s.dump();
    EXPECT_EQ(s.column_of(8, "*.DBF"), 26);
    s.pause_timed_waits(true);  // keep the refusal on screen
    s.press(key::enter);        // "*.DBF" as it stands: the "*" is refused
    EXPECT_NE(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << s.dump();
    EXPECT_EQ(count_tones(s, 100, 2), 1);
    s.release_timed_wait();
    s.pause_timed_waits(false);
    EXPECT_EQ(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << s.dump();
    s.press(key::ctrl_y);  // the entry starts as "*.DBF": clear it
    s.type("kopie");
    s.press(key::enter);
    s.wait_exit();
    EXPECT_TRUE(ok);
    EXPECT_EQ(name, "kopie");
}

TEST(TablesDbfnam, ExistingTableAsksBeforeOverwriting) {
    Scenario s({"TYPES.DBF"});
    bool ok = true;
    std::string name;
    start_after_init(s, [&](App& app) { ok = _dbfnam(app, app.globals()._fnwin, 7, 13, name); });
    s.press(key::ctrl_y);
    s.type("types");
    s.press(key::enter);
    EXPECT_NE(s.row_of("Die angegebene Datei existiert schon!"), -1) << s.dump();
    s.type("a");  // Abbrechen: stays in the field
    EXPECT_EQ(s.row_of("Die angegebene Datei existiert schon!"), -1);
    s.press(key::esc);
    s.wait_exit();
    EXPECT_FALSE(ok);
}

// In a dialog form a right click acts as Enter, a right or left click on
// the close box as Esc.
TEST(TablesDbfnam, RightClickIsEnterAndTheCloseBoxIsEsc) {
    for (bool on_close_box : {false, true}) {
        Scenario s;
        s.set_mouse(true);
        bool ok = !on_close_box;
        std::string name;
        start_after_init(s, [&](App& app) { ok = _dbfnam(app, app.globals()._fnwin, 7, 13, name); });
        s.press(key::ctrl_y);
        s.type("neu");
        if (on_close_box)
            s.click(7, 13, xb::mouse_button::right);
        else
            s.click(15, 60, xb::mouse_button::right);
        s.wait_exit();
        EXPECT_EQ(ok, !on_close_box) << on_close_box;
        // Esc leaves the variable as it was: the typing is dropped.
        EXPECT_EQ(name, on_close_box ? "*.DBF" : "neu");
    }
}

}  // namespace
