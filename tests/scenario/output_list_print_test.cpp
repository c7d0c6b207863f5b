// List printing driven as a user would: the order picker, the settings
// form, the condensed-print question; the bytes sent to the printer port
// (LPT1.PRN) compared with the expected output.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "output/list_print.h"
#include "shell/actions.h"
#include "ui/menu_choice.h"
#include "output_support.h"
#include "runtime/value/error.h"
#include "app/engine.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// One printing run: table prepares the data inside the program just before listen_dru, input then
// plays the user from the test's side, and expected is the whole content of LPT1.PRN, byte for
// byte.
struct ListCase {
    // Also becomes part of the test name, so it must be unique and consist of letters, digits or
    // underscores.
    const char* name;
    std::function<void(App&)> table;
    std::function<void(Scenario&)> input;
    std::string expected;
};

// Rows count from 0. The paper moves to row 62, switches to condensed and puts the footer on row
// 63, the default page length. With three records on rows 0 to 2, tail(2) gives nl(60) and then
// nl(1).
std::string tail(int from_row, int pages_before = 0) {
    // From the row of the last line to the footer of the last page.
    return nl(62 - from_row) + kCondensed + nl(1) + list_foot(pages_before + 1) + kNormal + "\f\r";
}

// Padded to 10 characters, the width of the NAME field, since the list prints fields at full
// width.
const std::string meier = "Meier     ", huber = "Huber     ", bauer = "Bauer     ";

std::vector<ListCase> list_cases() {
    return {
        {"DefaultsCharacterAndNumeric", make_kunden,
         [](Scenario& s) {
             pick(s, {1, 2}, 5);
             fill(s, {"#"});
         },
         meier + "   " + " 12.50" + nl(1) + huber + "   " + " -3.25" + nl(1) + bauer + "   " + "100.00" + tail(2)},
        {"EveryTypeHeadersRecordNumbersSumsMargin", make_kunden,
         [](Scenario& s) {
             pick(s, {1, 2, 3, 4}, 5);
             // Entries in form order: no heading, column headers on, gap of 2, margin of 1, sums
             // on, record numbers on. The rule is 44 wide: 7 for the record number, fields of 10,
             // 6, 10 and 3, and four gaps of 2. The sum is 12.50 - 3.25 + 100.00 = 109.25. Headers
             // stand on row 0, records on rows 2 to 4 and the closing rule on row 7, hence
             // tail(7).
             fill(s, {"", "J", "2", "1", "J", "J", "#"});
         },
         " SATZNR.  NAME        BETRAG  DATUM       AKT" + nl(2) +
             " " + "    1  " + "  " + meier + "  " + " 12.50" + "  " + "24.12.2026" + "  " + ".T." + nl(1) +
             " " + "    2  " + "  " + huber + "  " + " -3.25" + "  " + "05.01.2025" + "  " + ".F." + nl(1) +
             " " + "    4  " + "  " + bauer + "  " + "100.00" + "  " + "  .  .    " + "  " + ".F." + nl(1) +
             " " + std::string(44, '-') + nl(1) +
             " " + sp(9) + sp(10) + "  " + "109.25" + "  " + sp(10) + "  " + sp(3) + "  " + nl(1) +
             " " + std::string(44, '-') + tail(7)},
        {"SumWiderThanItsFieldIsStars", make_kunden,
         [](Scenario& s) {
             // MENGE is 3 wide, but 999 + 1 + 0 = 1000 needs four digits, so the sum prints as
             // three stars.
             pick(s, {5}, 5);
             fill(s, {"", "", "", "", "J", "#"});
         },
         "999" + nl(1) + "  1" + nl(1) + "  0" + nl(1) + "---" + nl(1) + "***   " + nl(1) + "---" + tail(5)},
        {"FilterLeavesRecordsOut",
         [](App& app) {
             make_kunden(app);
             // Drops Huber with -3.25; the two records left end on row 1, hence tail(1).
             workspace(app).current().set_filter("BETRAG > 0");
         },
         [](Scenario& s) {
             pick(s, {1, 2}, 5);
             fill(s, {"#"});
         },
         meier + "   " + " 12.50" + nl(1) + bauer + "   " + "100.00" + tail(1)},
        {"IndexOrderIsFollowed",
         [](App& app) {
             make_kunden(app);
             // The records are stored as Meier, Huber, Bauer, so the reversed output can only come
             // from the index.
             index_on(app, "NAME", "I_KUNDEN");
         },
         [](Scenario& s) {
             pick(s, {1}, 5);
             fill(s, {"#"});
         },
         bauer + nl(1) + huber + nl(1) + meier + tail(2)},
        {"EightyOneColumnsAskAndPrintCondensed", make_kunden,
         [](Scenario& s) {
             pick(s, {1, 2, 3, 4, 5}, 5);
             // The fields take 10 + 6 + 10 + 3 + 3 = 32 columns and the four default gaps of 3
             // take 12, making 44. A margin of 37 gives 81, one more than fits without the
             // question.
             fill(s, {"", "", "", "37", "#"});
             // A failed ASSERT leaves only this lambda, which must return void for it;
             // PrintsExactly still goes on to wait_exit.
             ASSERT_GE(s.row_of("Die markierten Datenfelder ergeben eine Länge von 81."), 0) << s.dump();
             s.type("j");
             ASSERT_GE(s.row_of("Seitenlänge:"), 0) << s.dump();
             s.press(key::enter);
         },
         kCondensed + sp(37) + meier + "   " + " 12.50" + "   " + "24.12.2026" + "   " + ".T." + "   " + "999" +
             nl(1) + sp(37) + huber + "   " + " -3.25" + "   " + "05.01.2025" + "   " + ".F." + "   " + "  1" +
             nl(1) + sp(37) + bauer + "   " + "100.00" + "   " + "  .  .    " + "   " + ".F." + "   " + "  0" +
             tail(2)},
        {"EightyColumnsPrintNormalWithoutAsking", make_kunden,
         [](Scenario& s) {
             pick(s, {1, 2, 3, 4, 5}, 5);
             // One column less than the case before: 44 + 36 = 80, so no question has to be
             // answered and the list starts without kCondensed.
             fill(s, {"", "", "", "36", "#"});
         },
         sp(36) + meier + "   " + " 12.50" + "   " + "24.12.2026" + "   " + ".T." + "   " + "999" + nl(1) + sp(36) +
             huber + "   " + " -3.25" + "   " + "05.01.2025" + "   " + ".F." + "   " + "  1" + nl(1) + sp(36) +
             bauer + "   " + "100.00" + "   " + "  .  .    " + "   " + ".F." + "   " + "  0" + tail(2)},
        {"HeadingOfEightyIsCentredOnOneHundredTwenty", make_kunden,
         [](Scenario& s) {
             pick(s, {1}, 5);
             // Eight pieces of 10 characters make 80. Centred on 120 columns that leaves (120 -
             // 80) / 2 = 20 blanks in front. The same text is built again for the expected bytes,
             // so both loops must change together.
             std::string h;
             for (int i = 0; i < 8; ++i) h += "Kopfzeile" + std::to_string(i);
             fill(s, {h, "#"});
         },
         [] {
             std::string h;
             for (int i = 0; i < 8; ++i) h += "Kopfzeile" + std::to_string(i);
             return kCondensed + nl(1) + sp(20) + h + nl(3) + meier + nl(1) + huber + nl(1) + bauer + tail(6);
         }()},
        {"ContinuationPageRepeatsTheColumnHeaders", [](App& app) { make_viele(app, 10); },
         [](Scenario& s) {
             pick(s, {1}, 1);
             // The ninth entry is the page length, here 11.
             fill(s, {"", "J", "", "", "", "", "", "", "11"});
         },
         [] {
             // The header is on row 0 and records 1 to 8 fill rows 2 to 9. Row 10 carries the
             // switch to condensed and row 11 the footer, so record 9 opens the next page below a
             // repeated header.
             std::string out = "NR " + nl(2) + "  1";
             for (int i = 2; i <= 8; ++i) out += nl(1) + "  " + std::to_string(i);
             out += nl(1) + kCondensed + nl(1) + list_foot(1) + kNormal + "\f\r" + "NR " + nl(2) + "  9" + nl(1) +
                    " 10";
             // Record 10 stands on row 3 of the second page; nl(7) leads to row 10 and nl(1) to
             // the footer on row 11.
             return out + nl(7) + kCondensed + nl(1) + list_foot(2) + kNormal + "\f\r";
         }()},
        {"SumsThatNoLongerFitGoToTheNextPage",
         [](App& app) {
             make_viele(app, 10);
             // Seven records end on row 8, which leaves just row 9 free above the footer block:
             // room for the first rule but not for the sum.
             workspace(app).current().set_filter("NR <= 7");
         },
         [](Scenario& s) {
             pick(s, {1}, 1);
             fill(s, {"", "J", "", "", "J", "", "", "", "11"});
         },
         [] {
             std::string out = "NR " + nl(2) + "  1";
             for (int i = 2; i <= 7; ++i) out += nl(1) + "  " + std::to_string(i);
             // The first rule stays on page one at row 9. The sum 1 + 2 + ... + 7 = 28 and the
             // closing rule follow on page two, under the repeated column header.
             out += nl(1) + "---" + nl(1) + kCondensed + nl(1) + list_foot(1) + kNormal + "\f\r" + "NR " + nl(2) +
                    " 28   " + nl(1) + "---";
             return out + nl(7) + kCondensed + nl(1) + list_foot(2) + kNormal + "\f\r";
         }()},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListCase. Without it a failing case would be described by the raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListPrint : public ::testing::TestWithParam<ListCase> {};

// Runs each ListCase. The input is sent only after the program has been started, and the result
// and the file are looked at only after wait_exit, when printing is over.
TEST_P(ListPrint, PrintsExactly) {
    const ListCase& c = GetParam();
    printer_port_is_lpt1_prn();
    Scenario s;
    bool printed = false;
    start_after_init(s, [&](App& app) {
        c.table(app);
        printed = listen_dru(app, app.globals()._fnwin, 6, 19);
    });
    c.input(s);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(printed);
    EXPECT_EQ(s.read_file("LPT1.PRN"), c.expected);
}

// The lambda replaces the default numbering by the case name, giving for example
// Cases/ListPrint.PrintsExactly/IndexOrderIsFollowed.
INSTANTIATE_TEST_SUITE_P(Cases, ListPrint, ::testing::ValuesIn(list_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListPrintDialog, PickerRowsAndRenumbering) {
    printer_port_is_lpt1_prn();
    Scenario s;
    start_after_init(s, [](App& app) {
        make_kunden(app);
        listen_dru(app, app.globals()._fnwin, 6, 19);
    });
    // Rows at columns 36..62, memo field NOTIZ not listed.
    EXPECT_EQ(s.column_of(7, " 0 NAME          C  10   0"), 36) << s.dump();
    // The fifth and last picker row; the rows run from 7 to 11, one for each field except the
    // memo.
    EXPECT_EQ(s.column_of(11, " 0 MENGE         N  3    0"), 36);
    EXPECT_EQ(s.row_of("NOTIZ"), -1);
    EXPECT_GE(s.row_of("Die Reihenfolge wird mit der RETURN-Taste festgelegt; weiter mit ALT-W"), 0);
    // Enter numbers the field and also moves one row down, so three in a row number three fields
    // and leave the cursor on the fourth.
    s.press({key::enter, key::enter, key::enter});  // NAME 1, BETRAG 2, DATUM 3
    // From row four, two steps up reach BETRAG. Taking its number 2 back closes the gap: DATUM
    // drops from 3 to 2.
    s.press({key::up, key::up, key::enter});         // BETRAG taken back
    EXPECT_EQ(s.column_of(7, " 1 NAME"), 36) << s.dump();
    EXPECT_EQ(s.column_of(8, " 0 BETRAG"), 36);
    EXPECT_EQ(s.column_of(9, " 2 DATUM"), 36);
    // That Enter moved the cursor on to DATUM, so one step up is enough. BETRAG gets the next free
    // number, not its old one.
    s.press({key::up, key::enter});  // BETRAG again: number 3
    EXPECT_EQ(s.column_of(8, " 3 BETRAG"), 36) << s.dump();
    s.press(key::esc);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LPT1.PRN"));
}

// Alt-X does nothing in the picker and the settings form, and ends the
// program again (after its question) once the dialog is over.
TEST(ListPrintDialog, AltXRestsWhileTheDialogIsOpen) {
    printer_port_is_lpt1_prn();
    Scenario s;
    start_after_init(s, [](App& app) {
        register_menu_actions(app);
        make_kunden(app);
        // Bound before the dialog opens, so the first two presses test that listen_dru holds the
        // key back and the third that the binding works again afterwards.
        bind_alt_x(app);
        listen_dru(app, app.globals()._fnwin, 6, 19);
        app.rt().wait_key();  // a wait in which bound keys run
    });
    s.press(key::alt_x);
    EXPECT_EQ(s.row_of("beenden?"), -1) << s.dump();
    pick(s, {1}, 5);
    ASSERT_GE(s.row_of("Seitenlänge:"), 0) << s.dump();
    s.press(key::alt_x);
    EXPECT_EQ(s.row_of("beenden?"), -1) << s.dump();
    // Leaves the settings form and with it listen_dru; the next Alt-X therefore meets the wait_key
    // behind it.
    s.press(key::esc);
    s.press(key::alt_x);
    EXPECT_GE(s.row_of("beenden?"), 0) << s.dump();
    s.type("n");
    s.press(key::enter);
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(ListPrintDialog, NothingChosenPrintsNothing) {
    printer_port_is_lpt1_prn();
    Scenario s;
    // Starts true, so that only a false returned by listen_dru satisfies the check.
    bool printed = true;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        printed = listen_dru(app, app.globals()._fnwin, 6, 19);
    });
    // Goes on from the picker with every field still at number 0.
    s.press(key::alt_w);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(printed);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LPT1.PRN"));
}

TEST(ListPrintDialog, PageLengthOfTenIsRefused) {
    printer_port_is_lpt1_prn();
    Scenario s;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        listen_dru(app, app.globals()._fnwin, 6, 19);
    });
    pick(s, {1}, 5);
    // Eight entries confirmed unchanged bring the cursor to the ninth, the page length. 10 is
    // refused there, while the cases above print with 11.
    fill(s, {"", "", "", "", "", "", "", ""});
    const int row = s.cursor_row();
    s.type("10");
    s.press(key::enter);  // the VALID refuses, the cursor stays
    EXPECT_EQ(s.cursor_row(), row) << s.dump();
    // Checked while the form is still open, and again after the exit, so that neither the refused
    // entry nor leaving with Esc may start a print.
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LPT1.PRN"));
    s.press(key::esc);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LPT1.PRN"));
}

TEST(ListPrintDialog, AnEmptyTableIsRefused) {
    printer_port_is_lpt1_prn();
    Scenario s;
    bool printed = true;
    start_after_init(s, [&](App& app) {
        workspace(app).create_table("LEER.DBF", {{"NAME", 'C', 10, 0, 0}});
        usenet(app, "LEER.DBF", true);
        printed = listen_dru(app, app.globals()._fnwin, 6, 19);
    });
    EXPECT_GE(s.row_of("Die aktuelle Tabelle besitzt noch keinen Datensatz!"), 0) << s.dump();
    // Acknowledges the message, after which listen_dru returns false.
    s.press(key::enter);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(printed);
}

// An escape piece that is no valid expression reaches the error handler
// before anything is sent to the printer.
TEST(ListPrintDialog, AnInvalidEscapePieceIsARunTimeErrorNothingPrinted) {
    printer_port_is_lpt1_prn();
    Scenario s;
    bool broke = false;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        // The Break is caught inside the lambda so that the program can still end normally with
        // exit code 0; the flag records that it came through listen_dru.
        try {
            listen_dru(app, app.globals()._fnwin, 6, 19);
        } catch (const xb::Break&) {
            broke = true;
        }
    });
    pick(s, {1}, 5);
    // Six entries confirmed unchanged lead to the seventh, the condensed sequence.
    fill(s, {"", "", "", "", "", ""});
    s.press(key::ctrl_y);  // clear the condensed sequence
    // The closing parenthesis is left out on purpose, which makes the piece an invalid expression.
    fill(s, {"CHR(27", "#"});
    EXPECT_GE(s.row_of("entdeckter Fehler aufgetreten"), 0) << s.dump();
    // The error message waits for a key; the Break reaches the lambda after it.
    s.press(key::enter);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(broke);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LPT1.PRN"));
}

}  // namespace
