// The structure list of the open table and the chooser's structure preview.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "tables_lock_holder.h"
#include "runtime/db/workspace.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/structure_view.h"
#include "tables/table_helpers.h"
#include "tables/file_chooser.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

TEST(StructureView, TwelveFieldsSixAtATimeWithWrapAround) {
    Scenario s({"WIDE.DBF"});
    start_after_init(s, [](App& app) {
        usenet(app, "WIDE.DBF", true);
        app.globals().dateiname = "WIDE.DBF";
        struview(app, 6, 17, app.globals()._fnwin);
        app.console().inkey(0);
    });
    EXPECT_EQ(s.column_of(7, "Struktur von WIDE.DBF"), 19) << s.dump();
    EXPECT_EQ(s.column_of(8, "Feldname      Typ   Länge  Dez"), 19);
    EXPECT_EQ(s.char_at(6, 17), 254);
    EXPECT_EQ(s.char_at(14, 17), 30);
    EXPECT_EQ(s.char_at(15, 17), 31);
    EXPECT_EQ(s.attr_at(17, 30), 8);  // shadow row Z+11
    // Rows 10..15 show the first six of the twelve lines.
    EXPECT_EQ(s.column_of(10, "CUSTNO         N     6      0"), 19);
    EXPECT_EQ(s.column_of(15, "PHONE"), 19);
    EXPECT_EQ(s.row_of("CREDIT"), -1);
    s.press(key::up);  // above the first line: the last line
    EXPECT_EQ(s.column_of(15, "ACTIVE         L     1      0"), 19) << s.dump();
    s.press(key::down);  // below the last line: the first again
    EXPECT_EQ(s.column_of(10, "CUSTNO"), 19) << s.dump();
    s.type("x");  // any letter closes the view
    EXPECT_EQ(s.row_of("Struktur von"), -1) << s.dump();
    s.press(key::enter);
    s.wait_exit();
}

// The preview of a table of one field and one record, and of an empty one.
TEST(StructurePreview, SingularAndEmpty) {
    Scenario s;
    start_after_init(s, [](App& app) {
        xb::Workspace& ws = workspace(app);
        ws.create_table("EINS.DBF", {{"NAME", 'C', 12, 0, 0}});
        ws.create_table("LEER.DBF", {{"NAME", 'C', 12, 0, 0}, {"BETRAG", 'N', 8, 2, 0}});
        usenet(app, "EINS.DBF", true);
        appendnet(app);
        ws.current().put("NAME", xb::Value::chr("Meier"));
        ws.close_all();
        dirsmall(app, "*.DBF", 5, 13, 6, app.globals()._fnwin, app.globals()._fnwin);
        app.console().inkey(0);
    });
    EXPECT_EQ(s.column_of(8, "1 Feld "), 30) << s.dump();
    EXPECT_EQ(s.column_of(8, "  1 Satz "), 44);
    EXPECT_EQ(s.column_of(10, "NAME"), 30);
    EXPECT_EQ(s.column_of(10, "C"), 42);
    EXPECT_EQ(s.column_of(10, "  12   0"), 45);
    s.press(key::down);
    EXPECT_EQ(s.column_of(8, "2 Felder"), 30) << s.dump();
    EXPECT_EQ(s.column_of(8, "Leer"), 49);
    EXPECT_EQ(s.column_of(11, "BETRAG"), 30);
    EXPECT_EQ(s.column_of(11, "   8   2"), 45);
    s.press(key::esc);
    s.press(key::enter);
    s.wait_exit();
}

// A ".DBF" that is no table reaches the database error handler through
// the preview; the program survives and shows the menu again.
TEST(StructurePreview, AFileThatIsNoTableIsReportedNotFatal) {
    Scenario s({"TYPES.DBF"});
    s.write_file("AAA.DBF", "this is not a table at all");
    start_program(s);
    s.press(key::enter);  // Öffnen: the first file (AAA.DBF) is previewed
    EXPECT_EQ(s.row_of("[*.DBF]"), -1) << s.dump();  // the chooser restored its area
    EXPECT_NE(s.row_of("entdeckter Fehler aufgetreten"), -1) << s.dump();
    EXPECT_NE(s.row_text(13).find("AAA.DBF"), std::string::npos);
    EXPECT_NE(s.row_text(13).find("USENET"), std::string::npos) << s.dump();
    s.press(key::enter);
    EXPECT_EQ(s.row_of("entdeckter Fehler aufgetreten"), -1) << s.dump();
    EXPECT_FALSE(s.finished());
    EXPECT_NE(s.row_of("Keine Tabelle"), -1);
}

// A table held by another process goes through USENET's retry and
// question; declining abandons the chooser with everything restored.
TEST(StructurePreview, ALockedTableAsksAndNAbandons) {
    Scenario s({"TYPES.DBF"});
    LockHolder holder((s.dir() / "TYPES.DBF").string());
    ASSERT_TRUE(holder.locked());
    bool broke = false;
    int area = -1;
    start_after_init(s, [&](App& app) {
        try {
            dirsmall(app, "*.DBF", 5, 13, 6, app.globals()._fnwin, app.globals()._fnwin);
        } catch (const xb::Break&) {
            broke = true;
        }
        area = workspace(app).current_number();
    });
    EXPECT_NE(s.row_of("Öffnen der Datenbank 'TYPES.DBF' zur Zeit"), -1) << s.dump();
    s.type("n");
    s.wait_exit();
    EXPECT_TRUE(broke);
    EXPECT_EQ(area, 1);
    EXPECT_EQ(s.row_of("[*.DBF]"), -1) << s.dump();
}


// The mouse in the structure list: the markers on the left frame scroll,
// the close box closes the view.
TEST(StructureView, MarkersScrollAndTheCloseBoxCloses) {
    Scenario s({"WIDE.DBF"});
    s.set_mouse(true);
    start_after_init(s, [](App& app) {
        usenet(app, "WIDE.DBF", true);
        app.globals().dateiname = "WIDE.DBF";
        struview(app, 6, 17, app.globals()._fnwin);
        app.console().inkey(0);
    });
    ASSERT_EQ(s.column_of(10, "CUSTNO"), 19) << s.dump();
    s.click(14, 17);  // ▲ on the first line: wraps to the last
    EXPECT_EQ(s.column_of(15, "ACTIVE"), 19) << s.dump();
    s.click(15, 17);  // ▼ on the last line: wraps to the first
    EXPECT_EQ(s.column_of(10, "CUSTNO"), 19) << s.dump();
    s.click(15, 17);  // one line down: the list does not scroll yet
    EXPECT_EQ(s.column_of(10, "CUSTNO"), 19) << s.dump();
    s.click(6, 17);   // the close box
    EXPECT_EQ(s.row_of("Struktur von"), -1) << s.dump();
    s.press(key::enter);
    s.wait_exit();
}

}  // namespace
