// CREATE_, the structure-cell checks on a real structure table, "Schließen"
// without a table, the relation question of "Öffnen", the chooser's message
// for other masks.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "runtime/db/workspace.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "tables/validation.h"
#include "tables/file_chooser.h"
#include "ui/pickers.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// An empty structure name makes create_ produce a table with FIELD_NAME, FIELD_TYPE, FIELD_LEN and
// FIELD_DEC; naming such a table builds a new one with a field for each row. The results are
// collected inside the callback and checked only after wait_exit, when it has run to its end.
TEST(TablesCreate, StructureTableThenTableFromIt) {
    Scenario s;
    std::vector<xb::FieldInfo> made;
    bool area_empty = false;
    start_after_init(s, [&](App& app) {
        xb::Workspace& ws = workspace(app);
        create_(app, "STRU.DBF", "");
        usenet(app, "STRU.DBF", true);
        // The length also selects the other two values: 20 gives type C with no decimals, 9 gives
        // type N with 2. The rows are therefore NAME C 20 0 and BETRAG N 9 2.
        const std::pair<const char*, double> rows[] = {{"NAME", 20}, {"BETRAG", 9}};
        for (const auto& [name, len] : rows) {
            appendnet(app);
            ws.current().put("FIELD_NAME", xb::Value::chr(name));
            ws.current().put("FIELD_TYPE", xb::Value::chr(len == 20 ? "C" : "N"));
            ws.current().put("FIELD_LEN", xb::Value::number(len, 3, 0));
            ws.current().put("FIELD_DEC", xb::Value::number(len == 20 ? 0 : 2, 3, 0));
        }
        // usenet holds the table exclusively while it is open, so it is closed before its name
        // goes to create_.
        ws.current().close();
        create_(app, "NEU.DBF", "STRU.DBF");
        // Read before the next usenet, since it is create_ that must leave the work area without a
        // table.
        area_empty = !ws.current().used();
        // A table made from a CP850 one keeps its code page byte.
        create_(app, "NEU850.DBF", "STRU.DBF", 0x02);
        usenet(app, "NEU.DBF", true);
        made = ws.current().structure();
    });
    s.wait_exit();
    // Offset 29 of a DBF header holds the code page byte: 0x01 when the last argument is left out,
    // otherwise the byte passed in.
    EXPECT_EQ(s.read_file("NEU.DBF")[29], 0x01);
    EXPECT_EQ(s.read_file("NEU850.DBF")[29], 0x02);
    EXPECT_TRUE(area_empty);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].name, "NAME");
    EXPECT_EQ(made[0].length, 20);
    EXPECT_EQ(made[1].type, 'N');
    EXPECT_EQ(made[1].decimals, 2);
}

// Case 1 looks for the name in the other rows of the structure table; case 4
// reads the length of the current row.
TEST(ValidationStructureCells, DuplicateNamesAndDecimalsAgainstTheRowLength) {
    Scenario s;
    std::vector<bool> results;
    long recno_after = 0;
    // Keeps each refusal on screen until release_timed_wait. The checks below refuse three times,
    // so three releases are needed before the callback can finish.
    s.pause_timed_waits(true);
    start_after_init(s, [&](App& app) {
        xb::Workspace& ws = workspace(app);
        create_(app, "_TEMP.DBF", "");
        usenet(app, "_TEMP.DBF", true);
        for (const char* name : {"NAME", "ORT"}) {
            appendnet(app);
            ws.current().put("FIELD_NAME", xb::Value::chr(name));
            ws.current().put("FIELD_LEN", xb::Value::number(5, 3, 0));
        }
        // The second append left row 2 current. Row 1 has to be current so that NAME counts as the
        // row's own name and ORT as a duplicate.
        ws.current().go_to(1);
        app.console().set_last_key(13);
        results.push_back(vali_field_name(app, "NAME      ", 1));  // its own name
        // The name is stored as ORT, so the search ignores case.
        results.push_back(vali_field_name(app, "ort", 1));         // row 2 holds it
        // The row length is 5: 3 decimals still fit, 4 are refused.
        results.push_back(vali_field_decimals(app, 3));
        results.push_back(vali_field_decimals(app, 4));
        // _vali picks the check by its number: type M passes, length 0 is refused, and a number
        // without a check, such as 99, accepts the value.
        results.push_back(_vali(app, 2, xb::Value::chr("M")));
        results.push_back(_vali(app, 3, xb::Value::number(0, 3, 0)));
        results.push_back(_vali(app, 99, xb::Value::chr("")));
        recno_after = static_cast<long>(ws.current().recno());
    });
    EXPECT_NE(s.row_of("Dieser Feldname ist schon vorhanden!"), -1) << s.dump();
    s.release_timed_wait();
    EXPECT_NE(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << s.dump();  // decimals 4 of 5
    s.release_timed_wait();
    EXPECT_NE(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << s.dump();  // length 0
    s.release_timed_wait();
    s.wait_exit();
    EXPECT_EQ(results, (std::vector<bool>{true, false, true, false, true, false, true}));
    // The duplicate search visits other rows and must come back to the one being edited.
    EXPECT_EQ(recno_after, 1);
}

TEST(TablesClose, WithoutATableSaysSoWithAWarningTone) {
    Scenario s;
    start_after_init(s, [](App& app) {
        // Called directly because the menu disables this item while no table is open.
        MenuContext menu;
        proz1_2(app, menu);
    });
    EXPECT_NE(s.row_of("Sie können im Moment keine Tabelle schließen,"), -1) << s.dump();
    EXPECT_NE(s.row_of("da im Augenblick keine aktiv ist!"), -1);
    s.press(key::enter);
    s.wait_exit();
    bool warned = false;
    for (const auto& t : s.tones()) warned = warned || (t.frequency == 800 && t.duration == 2);
    EXPECT_TRUE(warned);
}

TEST(TablesOpen, DecliningTheRelationQuestionChangesNothing) {
    Scenario s({"TYPES.DBF", "WIDE.DBF"});
    bool still_open = false;
    bool relation = false;
    start_after_init(s, [&](App& app) {
        usenet(app, "TYPES.DBF", true);
        app.globals().dateiname = "TYPES.DBF";
        // Setting the flag by hand is enough to bring up the question; no second table is opened.
        app.globals()._relok = true;
        MenuContext menu;
        proz1_1(app, menu);
        // Both results start as false and are set only if proz1_1 returns normally. A Break thrown
        // out of it would skip these lines and fail the test.
        still_open = table_open(app);
        relation = app.globals()._relok;
    });
    EXPECT_NE(s.row_of("Im Moment besteht eine Relation über zwei Tabellen. Wenn Sie"), -1) << s.dump();
    EXPECT_NE(s.row_of("Wollen Sie nun wirklich eine neue Tabelle öffnen?"), -1);
    s.type("n");
    s.wait_exit();
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(relation);
}

TEST(PickersDirsmall, OtherMaskWithoutFilesNamesTheMask) {
    Scenario s({"TYPES.DBF"});
    // A starting value other than empty shows that the empty result really came from dirsmall.
    std::string result = "unset";
    start_after_init(s, [&](App& app) {
        // The mask is passed in lower case, while the message shows it in upper case.
        result = dirsmall(app, "*.txt", 8, 50, 8, app.globals()._fnwin, app.globals()._fnwin);
    });
    EXPECT_NE(s.row_of("Im aktuellen Verzeichnis befindet sich keine"), -1) << s.dump();
    EXPECT_NE(s.row_of("Datei die der Maske '*.TXT' entspricht!"), -1);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "");
}

TEST(PickersDirsmall, OtherMasksListWithoutPreviewAndDeleteTheWorkFile) {
    Scenario s;
    s.write_file("BRIEF.TXT", "Hallo\r\n");
    s.write_file("NOTIZ.TXT", "Text\r\n");
    // The work file does not match the mask, yet dirsmall must delete it. Its lower-case name
    // checks that case does not matter.
    s.write_file("_temp1.dbf", "scratch");
    std::string result;
    start_after_init(s, [&](App& app) {
        result = dirsmall(app, "*.TXT", 8, 50, 8, app.globals()._fnwin, app.globals()._fnwin);
    });
    EXPECT_EQ(s.column_of(9, "BRIEF.TXT"), 52) << s.dump();
    EXPECT_EQ(s.column_of(10, "NOTIZ.TXT"), 52);
    EXPECT_EQ(s.row_of("Felder"), -1);  // no preview for other masks
    // Moves from BRIEF.TXT to NOTIZ.TXT, so the result proves that the selected entry is returned
    // and not simply the first.
    s.press(key::down);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "NOTIZ.TXT");
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_temp1.dbf"));
}

}  // namespace
