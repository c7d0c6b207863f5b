// The file chooser and the field picker as a user drives them: geometry,
// structure preview, wrap-around, letters, clicks on a scrolled list.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "runtime/db/workspace.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "tables/file_chooser.h"
#include "ui/pickers.h"
#include "ui/window.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// The chooser of "Öffnen" on the scenario's directory; the result lands in
// *result when the chooser returns.
void open_chooser(Scenario& s, std::string* result) {
    start_after_init(s, [result](App& app) {
        auto& g = app.globals();
        *result = dirsmall(app, "*.DBF", 5, 13, 6, g._fnwin, g._fnwin);
        app.console().inkey(0);  // keep the screen for the checks
    });
}

TEST(PickersDirsmall, GeometryAndPreviewOfTheOpenTableChooser) {
    Scenario s({"EMPTY.DBF", "MEMOS.DBF", "MEMOS.DBT", "TYPES.DBF", "UMLAUT.DBF", "WIDE.DBF"});
    std::string result = "unset";
    open_chooser(s, &result);

    EXPECT_EQ(s.char_at(5, 13), 254) << s.dump();  // close box
    EXPECT_EQ(s.char_at(5, 28), 0xBB);             // box ends in column 28 (frame style 1)
    EXPECT_EQ(s.char_at(9, 13), 30);               // ▲
    EXPECT_EQ(s.char_at(10, 13), 31);              // ▼
    EXPECT_EQ(s.column_of(11, "[*.DBF]"), 15);
    EXPECT_EQ(s.attr_at(6, 29), 8);                // shadow: column 29 and row 12
    EXPECT_EQ(s.attr_at(12, 14), 8);
    EXPECT_EQ(s.attr_at(12, 27), 8);
    EXPECT_EQ(s.column_of(6, "EMPTY.DBF"), 15);
    EXPECT_EQ(s.column_of(10, "WIDE.DBF"), 15);

    // Preview of the first table (EMPTY.DBF) from row 7, column 28.
    EXPECT_EQ(s.char_at(7, 28), 0xD5) << s.dump();  // ╒
    EXPECT_EQ(s.char_at(7, 54), 0xB8);              // ╕ at column + 26
    EXPECT_EQ(s.column_of(8, "Leer"), 49);  // 7 blanks and " Leer" from column + 13

    // Down to WIDE.DBF (12 fields): ten field rows and "Zusatzfelder...".
    s.press(key::ctrl_pgdn);
    EXPECT_EQ(s.column_of(8, "12 Felder"), 30) << s.dump();
    EXPECT_EQ(s.row_of("Zusatzfelder..."), 20);
    EXPECT_EQ(s.column_of(20, "Zusatzfelder..."), 30);

    s.press(key::enter);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "WIDE.DBF");
}

TEST(PickersDirsmall, OnlyTheOpenTableGivesTheMessage) {
    Scenario s({"TYPES.DBF"});
    std::string result = "unset";
    start_after_init(s, [&result](App& app) {
        usenet(app, "TYPES.DBF", true);
        auto& g = app.globals();
        result = dirsmall(app, "*.DBF", 5, 13, 6, g._fnwin, g._fnwin);
    });
    EXPECT_NE(s.row_of("Im aktuellen Verzeichnis befindet sich keine"), -1) << s.dump();
    EXPECT_NE(s.row_of("dBase-kompatible Tabelle"), -1);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "");
}

TEST(PickersDirsmall, UpOnTheFirstFileShowsTheLastHomeAndEndJump) {
    Scenario s({"EMPTY.DBF", "TYPES.DBF", "WIDE.DBF"});
    std::string result = "unset";
    open_chooser(s, &result);
    s.press(key::up);
    EXPECT_EQ(s.column_of(8, "12 Felder"), 30) << s.dump();  // WIDE.DBF previewed
    s.press(key::home);
    EXPECT_NE(s.column_of(8, "Leer"), -1) << s.dump();        // EMPTY.DBF again
    s.press(key::end);
    s.press(key::enter);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "WIDE.DBF");
}

TEST(PickersDirsmall, ALetterClosesTheChooserWithoutAChoice) {
    Scenario s({"EMPTY.DBF", "TYPES.DBF"});
    std::string result = "unset";
    open_chooser(s, &result);
    s.type("t");
    EXPECT_EQ(s.row_of("[*.DBF]"), -1) << s.dump();  // the chooser is gone
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "");
}

TEST(PickersDirsmall, ClickOnTheThirdVisibleRowOfAScrolledList) {
    Scenario s;
    for (int i = 1; i <= 8; ++i) s.copy_fixture("TYPES.DBF", "T" + std::to_string(i) + ".DBF");
    s.set_mouse(true);
    std::string result = "unset";
    open_chooser(s, &result);
    s.press(key::ctrl_pgdn);  // T8 highlighted on the last row: T4..T8 shown
    EXPECT_EQ(s.column_of(6, "T4.DBF"), 15) << s.dump();
    s.click(8, 17);  // third visible row
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "T6.DBF");
}

TEST(PickersDirsmall, CloseBoxClickCancels) {
    Scenario s({"EMPTY.DBF", "TYPES.DBF"});
    s.set_mouse(true);
    std::string result = "unset";
    open_chooser(s, &result);
    s.click(5, 13);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "");
}

TEST(PickersFieldPicker, LettersDoNothingAndAClickChooses) {
    Scenario s;
    s.set_mouse(true);
    int result = -1;
    start_after_init(s, [&result](App& app) {
        auto& g = app.globals();
        fenster(app, 4, 10, 12, 30, g._fnwin, g._rtyp[1], true);
        g._mpos[3] = 9;
        result = pick_list(app, 5, 12, 10, 26, {"NAME", "VORNAME", "ORT", "PLZ", "TELEFON", "UMSATZ"});
        app.console().inkey(0);
    });
    s.type("x");
    EXPECT_EQ(s.column_of(5, "NAME"), 12) << s.dump();  // still open
    s.click(7, 14);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, 3);
}


// The chooser's markers move the highlight like Up and Down (wrapping at
// the ends); a click below the last name or on the frame does nothing.
TEST(PickersDirsmall, MarkersMoveAndClicksOutsideTheNamesDoNothing) {
    Scenario s({"EMPTY.DBF", "TYPES.DBF", "WIDE.DBF"});
    s.set_mouse(true);
    std::string result = "unset";
    open_chooser(s, &result);
    s.click(10, 13);  // ▼: TYPES.DBF
    s.click(10, 13);  // ▼: WIDE.DBF
    EXPECT_EQ(s.column_of(8, "12 Felder"), 30) << s.dump();
    s.click(9, 13);   // ▲: TYPES.DBF
    s.click(9, 18);   // row 9 shows no name (three files)
    s.click(7, 28);   // the right frame
    EXPECT_EQ(s.row_of("[*.DBF]"), 11) << s.dump();  // still open
    s.press(key::enter);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(result, "TYPES.DBF");
}

}  // namespace
