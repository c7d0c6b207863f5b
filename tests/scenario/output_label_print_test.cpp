// Label printing: labels over a page boundary with footers, deleted
// records leaving no gap, and the bad settings.
#include <gtest/gtest.h>

#include <filesystem>

#include "output/label_print.h"
#include "output_support.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// The flag starts false and is set inside the program run, so EXPECT_TRUE after wait_exit proves
// that druck_etik returned true.
TEST(LabelPrint, LabelsOverAPageBoundaryWithFooters) {
    printer_port_is_lpt1_prn();
    Scenario s;
    bool done = false;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        done = druck_etik(app, 6, 19, app.globals()._fnwin);
    });
    EXPECT_EQ(s.column_of(7, " 0 NAME        C  10   0"), 36) << s.dump();
    pick(s, {1, 2}, 5);
    EXPECT_GE(s.row_of("Etikettenabstand in Zeilen:"), 0) << s.dump();
    // The answers go down the form in order: margin 2, an entry left as it is, page length 7,
    // spacing 1. The margin puts two blanks before the name and two before the 6-wide amount,
    // giving "   12.50".
    fill(s, {"2", "", "7", "1"});
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(done);
    // Page of 7 rows: labels on rows 1-2 and 4-5, the footer on row 7; the
    // deleted record leaves no gap; Bauer starts the second page.
    const std::string expected = "\x1B(s3B" + nl(1) + "  Meier     " + nl(1) + "   12.50" + nl(2) + "  Huber     " +
                                 nl(1) + "   -3.25" + nl(2) + label_foot(1) + "\f\r" + nl(1) + "  Bauer     " +
                                 nl(1) + "  100.00" + nl(5) + label_foot(2) + "\x1B" "E" + "\f\r";
    EXPECT_EQ(s.read_file("LPT1.PRN"), expected);
}

TEST(LabelPrint, DatesAndLogicalsWithDefaultSpacing) {
    printer_port_is_lpt1_prn();
    Scenario s;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        druck_etik(app, 6, 19, app.globals()._fnwin);
    });
    pick(s, {3, 4}, 5);
    fill(s, {"#"});
    EXPECT_EQ(s.wait_exit(), 0);
    // Labels start on rows 1, 6 and 11: each takes two rows, and the default spacing of 3 makes
    // the step nl(4). The last line is on row 12, so nl(51) reaches the footer on row 63. An empty
    // date still prints its dots. "\x1B" and "E" must stay separate literals, because E is a hex
    // digit and would be read as part of the escape.
    const std::string expected = "\x1B(s3B" + nl(1) + "24.12.2026" + nl(1) + ".T." + nl(4) + "05.01.2025" + nl(1) +
                                 ".F." + nl(4) + "  .  .    " + nl(1) + ".F." + nl(51) + label_foot(1) + "\x1B" "E" +
                                 "\f\r";
    EXPECT_EQ(s.read_file("LPT1.PRN"), expected);
}

TEST(LabelPrint, OneFieldAndSpacingOneFillEverySecondRow) {
    printer_port_is_lpt1_prn();
    Scenario s;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        druck_etik(app, 6, 19, app.globals()._fnwin);
    });
    pick(s, {1}, 5);
    fill(s, {"", "", "", "1"});
    EXPECT_EQ(s.wait_exit(), 0);
    // Names fall on rows 1, 3 and 5, and 5 + 58 puts the footer on row 63, the default page
    // length.
    EXPECT_EQ(s.read_file("LPT1.PRN"), "\x1B(s3B" + nl(1) + "Meier     " + nl(2) + "Huber     " + nl(2) + "Bauer     " +
                                           nl(58) + label_foot(1) + "\x1B" "E" + "\f\r");
}

// A label of three lines on pages of three rows (two above the footer).
TEST(LabelPrint, ALabelTallerThanThePageIsRefused) {
    printer_port_is_lpt1_prn();
    Scenario s;
    // Starts true, so that the false expected below can only come from druck_etik.
    bool done = true;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        done = druck_etik(app, 6, 19, app.globals()._fnwin);
    });
    pick(s, {1, 2, 3}, 5);
    fill(s, {"", "", "3", "#"});
    EXPECT_GE(s.row_of("Ein Etikett mit 3 Zeilen paßt nicht auf eine Seite"), 0) << s.dump();
    s.press(key::enter);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(done);
    // The refusal has to come before any output, so not even an empty printer file may exist.
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LPT1.PRN"));
}

TEST(LabelPrint, ZeroPageLengthAndSpacingAreRefused) {
    printer_port_is_lpt1_prn();
    Scenario s;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        druck_etik(app, 6, 19, app.globals()._fnwin);
    });
    pick(s, {1}, 5);
    fill(s, {"", ""});
    // Two entries confirmed unchanged bring the cursor to the page length; its row is kept to show
    // that a refused 0 does not move on.
    const int page_row = s.cursor_row();
    fill(s, {"0"});
    EXPECT_EQ(s.cursor_row(), page_row) << s.dump();
    // The refused 0 is still in the field and has to be cleared before 5 is typed.
    s.press(key::ctrl_y);
    fill(s, {"5"});
    const int spacing_row = s.cursor_row();
    EXPECT_EQ(spacing_row, page_row + 1);
    s.press(key::ctrl_y);
    fill(s, {"0"});
    EXPECT_EQ(s.cursor_row(), spacing_row) << s.dump();
    s.press(key::esc);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LPT1.PRN"));
}

}  // namespace
