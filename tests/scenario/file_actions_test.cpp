// "Speichern unter" and "Löschen" of the Datei menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame_support.h"
#include "runtime/db/workspace.h"
#include "app/engine.h"
#include "output/name_checks.h"
#include "tables/delete_files.h"
#include "tables/save_as.h"
#include "tables/table_helpers.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// Looks for one matching tone anywhere in the list, whatever else sounded. The exact comparison of
// doubles suits the whole numbers the tests pass.
bool has_tone(const Scenario& s, double f, double d) {
    for (const auto& t : s.tones())
        if (t.frequency == f && t.duration == d) return true;
    return false;
}

// Character fields come back padded to their width, so the trailing blanks go before a comparison
// with a short name. A text of blanks alone becomes empty.
std::string trimmed(std::string v) {
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}

// PERSONEN: six records; Eva and Bernd marked deleted.
void make_people(xb::Workspace& ws) {
    ws.create_table("PERSONEN.DBF", {{"NAME", 'C', 10, 0, 0}, {"ALTER", 'N', 3, 0, 0}, {"NOTIZ", 'M', 10, 0, 0}});
    ws.use("PERSONEN.DBF");
    struct P {
        const char* name;
        int age;
    } people[] = {{"Dora", 40}, {"Bernd", 17}, {"Anna", 33}, {"Franz", 61}, {"Eva", 25}, {"Carl", 12}};
    // The order of the list gives the record numbers, which the go_to calls below rely on: Bernd
    // is 2 and Eva is 5.
    for (const auto& p : people) {
        ws.current().append_blank();
        ws.current().put("NAME", xb::Value::chr(p.name));
        ws.current().put("ALTER", xb::Value::number(p.age));
        ws.current().put("NOTIZ", xb::Value::memo(std::string("Notiz zu ") + p.name));
    }
    ws.current().go_to(2);
    ws.current().delete_record();
    ws.current().go_to(5);
    ws.current().delete_record();
    // Closed here because the tests open the table again through usenet.
    ws.current().close();
}

// By name the order is Anna, Bernd, Carl, Dora, Eva, Franz. The filter drops Carl, who is 12.
// Bernd and Eva pass it with 17 and 25 and are missing only because they are deleted, which leaves
// Anna, Dora and Franz.
TEST(SaveAs, UnderAFilterAndAnIndexTheBrowsersRowsWithoutTheDeleted) {
    Scenario s;
    std::vector<std::string> shown, saved, memos;
    long current = 0;
    start_after_init(s, [&](App& app) {
        xb::Workspace& ws = workspace(app);
        make_people(ws);
        usenet(app, "PERSONEN.DBF", true);
        app.globals().dateiname = "PERSONEN.DBF";
        xb::WorkArea& a = ws.current();
        a.index_on("NAME", "I_PERSON");
        a.set_filter("ALTER > 15");
        // The browser's rows (SET DELETED is off there) in its order.
        for (a.go_top(); !a.eof(); a.skip(1))
            if (!a.deleted()) shown.push_back(trimmed(a.get(0).text()));
        // Moves off the top row, so that a save which merely returned to the top would be noticed
        // when the record number is compared.
        a.go_top();
        a.skip(1);
        current = static_cast<long>(a.recno());
        MenuContext menu;
        proz1_3(app, menu);
        EXPECT_EQ(static_cast<long>(a.recno()), current);
        EXPECT_EQ(a.dbf(), "PERSONEN");
        // The copy is read in a second work area, so that the source stays open in its own.
        ws.select(2);
        ws.use("KOPIE.DBF");
        for (ws.current().go_top(); !ws.current().eof(); ws.current().skip(1)) {
            saved.push_back(trimmed(ws.current().get(0).text()));
            memos.push_back(ws.current().memo(2));
        }
        ws.current().close();
    });
    s.press(key::ctrl_y);
    s.type("kopie");
    s.press(key::enter);
    EXPECT_NE(s.row_of("Die aktuellen Datensätze wurden nun"), -1) << s.dump();
    EXPECT_NE(s.row_of("in die Tabelle 'KOPIE' abgespeichert!"), -1) << s.dump();
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(shown, (std::vector<std::string>{"Anna", "Dora", "Franz"}));
    EXPECT_EQ(saved, shown);
    // The memo texts show that each record in the copy still finds its own memo, not just that the
    // names arrived.
    EXPECT_EQ(memos, (std::vector<std::string>{"Notiz zu Anna", "Notiz zu Dora", "Notiz zu Franz"}));
    EXPECT_TRUE(has_tone(s, 100, 1));
}

TEST(SaveAs, TheOpenTablesOwnNameIsRefusedWithAndWithoutExtension) {
    for (const char* typed : {"personen", "PERSONEN.DBF"}) {
        Scenario s;
        std::uintmax_t size_before = 0, size_after = 0;
        start_after_init(s, [&](App& app) {
            make_people(workspace(app));
            size_before = std::filesystem::file_size(s.dir() / "PERSONEN.DBF");
            usenet(app, "PERSONEN.DBF", true);
            app.globals().dateiname = "PERSONEN.DBF";
            MenuContext menu;
            proz1_3(app, menu);
            // Closes the tables before the size is taken, so that pending writes are in the file.
            workspace(app).close_all();
            size_after = std::filesystem::file_size(s.dir() / "PERSONEN.DBF");
        });
        s.press(key::ctrl_y);
        s.type(typed);
        s.press(key::enter);
        EXPECT_NE(s.row_of("Die angegebene Datei existiert schon!"), -1) << s.dump();
        // Answers the question about the existing file. The refusal because of the open table
        // comes only after this step.
        s.type("b");
        EXPECT_NE(s.row_of("Eine Speicherung ist nicht möglich, da eine Datei"), -1) << typed << "\n" << s.dump();
        EXPECT_NE(s.row_of("mit dem selben Namen gerade geöffnet ist!"), -1);
        s.press(key::enter);
        s.wait_exit();
        EXPECT_TRUE(has_tone(s, 800, 2));
        EXPECT_EQ(size_after, size_before);
    }
}

TEST(DeleteFile, AllFilesMaskRefusesTheOpenTableButErasesItsIndex) {
    Scenario s({"TYPES.DBF"});
    start_after_init(s, [&](App& app) {
        usenet(app, "TYPES.DBF", true);
        app.globals().dateiname = "TYPES.DBF";
        workspace(app).current().index_on("NAME", "I_TYPES");
        // Closes the index but leaves its file on disk, so the second run has something it may
        // delete.
        workspace(app).current().close_orders();
        MenuContext menu;
        // One call for each run below: the first ends in the refusal, the second deletes the index
        // file.
        proz1_5(app, menu, _masknam);
        proz1_5(app, menu, _masknam);
    });
    EXPECT_NE(s.row_of("Dateimaske:"), -1) << s.dump();
    EXPECT_NE(s.row_of("*.DBF"), -1);
    s.press(key::ctrl_y);
    s.type("*.*");
    s.press(key::enter);
    // The list: I_TYPES.NTX, TYPES.DBF.
    EXPECT_NE(s.row_of("TYPES.DBF"), -1) << s.dump();
    // Moves from I_TYPES.NTX to TYPES.DBF. The second run leaves this key out and so takes the
    // index file.
    s.press(key::down);
    s.press(key::enter);
    EXPECT_NE(s.row_of("Sie können die angewählte Datei nicht löschen, da"), -1) << s.dump();
    EXPECT_NE(s.row_of("den eben ausgewählten Untermenüpunkt!"), -1);
    s.press(key::enter);
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "TYPES.DBF"));
    // Second run: the index file goes.
    s.press(key::ctrl_y);
    s.type("*.*");
    s.press(key::enter);
    s.press(key::enter);
    EXPECT_NE(s.row_of("Die gewünschte Datei I_TYPES.NTX wurde"), -1) << s.dump();
    EXPECT_NE(s.row_of("erfolgreich gelöscht!"), -1);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "TYPES.DBF"));
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "I_TYPES.NTX"));
}

TEST(DeleteFile, DbfMaskLeavesTheOpenTableOutAndAMaskWithoutDotIsRefused) {
    Scenario s({"TYPES.DBF", "EMPTY.DBF"});
    start_after_init(s, [&](App& app) {
        usenet(app, "TYPES.DBF", true);
        app.globals().dateiname = "TYPES.DBF";
        MenuContext menu;
        proz1_5(app, menu, _masknam);
    });
    // The message about the wrong mask goes away by itself after a while. Pausing timed waits
    // before the Enter keeps it up until it has been checked.
    s.pause_timed_waits(true);
    s.press(key::ctrl_y);
    s.type("*DBF");
    s.press(key::enter);
    EXPECT_NE(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << s.dump();
    s.release_timed_wait();
    s.pause_timed_waits(false);
    // Ctrl-Y deletes from the cursor onwards, so the cursor must first go back to the start or the
    // rejected mask would stay in front of the new one.
    s.press(key::home);
    s.press(key::ctrl_y);
    s.type("*.DBF");
    s.press(key::enter);
    EXPECT_NE(s.row_of("EMPTY.DBF"), -1) << s.dump();
    EXPECT_EQ(s.row_of("TYPES.DBF"), -1) << s.dump();
    // Leaves the list without choosing, so EMPTY.DBF must still be there at the end.
    s.press(key::esc);
    s.wait_exit();
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "EMPTY.DBF"));
}

}  // namespace
