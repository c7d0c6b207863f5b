// List printing and ASCII export under a relation: the combined field list
// in the wider picker, child values from the record the relation points
// at (blank text and zero numbers for a parent record without a child),
// child column headers and a child numeric sum, compared byte for byte.
#include <gtest/gtest.h>

#include "output/ascii_export.h"
#include "output/list_print.h"
#include "output_support.h"
#include "relation_support.h"
#include "shell/actions.h"
#include "utilities/relation_dialog.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// The relation on KUNDNR (the second key row) to KUNDEN, the only table
// offered.
void answer_relation(Scenario& s) {
    s.press(key::down);
    s.press(key::enter);
    s.press(key::enter);
}

// Combined list: 1 Bestnr, 2 Kundnr, 3 Betrag, 4 Kunden->Name,
// 5 Kunden->Strasse, 6 Kunden->Umsatz. Chosen: order number, the three
// child fields, the amount.
void pick_columns(Scenario& s) { pick(s, {1, 4, 5, 6, 3}, 6); }

const std::string g3 = "   ";
const std::string data_lines =
    "  10" + g3 + "Bauer       " + g3 + "Ring 2         " + g3 + " 1500.50" + g3 + "   5.00" + "\r\n" +
    "  11" + g3 + sp(12) + g3 + sp(15) + g3 + "    0.00" + g3 + "   6.00" + "\r\n" +
    "  12" + g3 + "Meier       " + g3 + "Hauptstr. 1    " + g3 + "   20.25" + g3 + "   7.25";
const std::string dashes(4 + 12 + 15 + 8 + 7 + 4 * 3, '-');
const std::string sums = "  33" + g3 + sp(12) + g3 + sp(15) + g3 + " 1520.75" + g3 + "  18.25" + g3;

}  // namespace

TEST(OutputRelation, ExportWritesChildValuesHeadersCutToTwelveAndChildSums) {
    Scenario s;
    bool set = false, written = false;
    start_after_init(s, [&](App& app) {
        register_menu_actions(app);
        make_orders(app);
        set = do_relatio(app, 6, 35, app.globals()._fnwin);
        if (set) written = ascii_expo(app, app.globals()._fnwin, 6, 19);
    });
    answer_relation(s);
    // The picker is 9 columns wider (to column 74, its shadow taking the
    // last) and lists the combined names in upper case in a 21-character
    // slot.
    EXPECT_EQ(s.column_of(7, " 0 BESTNR                 N  4    0"), 36) << s.dump();
    EXPECT_EQ(s.column_of(11, " 0 KUNDEN->STRASSE        C  15   0"), 36) << s.dump();
    EXPECT_EQ(s.column_of(14, "╛"), 73) << s.dump();
    pick_columns(s);
    fill(s, {"", "J", "", "", "J", "", ""});
    EXPECT_EQ(s.wait_exit(), 0);
    ASSERT_TRUE(set);
    EXPECT_TRUE(written);
    EXPECT_EQ(s.read_file("EXPORT.TXT"), "BEST" + g3 + "KUNDEN->NAME" + g3 + "KUNDEN->STRA   " + g3 + "KUNDEN->" + g3 +
                                             "BETRAG " + "\r\n" + data_lines + "\r\n" + dashes + "\r\n" + sums +
                                             "\r\n" + dashes);
}

TEST(OutputRelation, ListPrintsChildValuesAndSumsWithTheRowsNameSlot) {
    printer_port_is_lpt1_prn();
    Scenario s;
    bool set = false, printed = false;
    start_after_init(s, [&](App& app) {
        register_menu_actions(app);
        make_orders(app);
        set = do_relatio(app, 6, 35, app.globals()._fnwin);
        if (set) printed = listen_dru(app, app.globals()._fnwin, 6, 19);
    });
    answer_relation(s);
    pick_columns(s);
    fill(s, {"", "J", "", "", "J", "#"});
    EXPECT_EQ(s.wait_exit(), 0);
    ASSERT_TRUE(set);
    EXPECT_TRUE(printed);
    // Header on row 0, records from row 2, the sums lines on rows 5 to 7.
    EXPECT_EQ(s.read_file("LPT1.PRN"),
              "BEST" + g3 + "KUNDEN->NAME" + g3 + "KUNDEN->STRASSE" + g3 + "KUNDEN->" + g3 + "BETRAG " + nl(2) +
                  data_lines + nl(1) + dashes + nl(1) + sums + nl(1) + dashes + nl(62 - 7) + kCondensed + nl(1) +
                  list_foot(1) + kNormal + "\f\r");
}

// A parent record without a child gets the child's blank record, as
// "Kunde->Seit" and "Kunde->Aktiv" give it: an empty date and .F.; record
// numbers are the parent's.
TEST(OutputRelation, ExportOfAMissingChildGivesTheBlankRecordsValues) {
    Scenario s;
    bool set = false, written = false;
    start_after_init(s, [&](App& app) {
        register_menu_actions(app);
        xb::Workspace& ws = workspace(app);
        ws.create_table("KUNDE.DBF", {{"KNR", 'N', 2, 0, 0}, {"SEIT", 'D', 8, 0, 0}, {"AKTIV", 'L', 1, 0, 0}});
        usenet(app, "KUNDE.DBF", true);
        put_row(ws.current(), {{"KNR", num(1, 2, 0)},
                               {"SEIT", xb::Value::date(xb::julian_from_ymd(2020, 2, 1))},
                               {"AKTIV", xb::Value::logical(true)}});
        ws.current().close();
        ws.create_table("AUFTRAG.DBF", {{"NR", 'N', 2, 0, 0}, {"KNR", 'N', 2, 0, 0}});
        usenet(app, "AUFTRAG.DBF", true);
        put_row(ws.current(), {{"NR", num(1, 2, 0)}, {"KNR", num(1, 2, 0)}});
        put_row(ws.current(), {{"NR", num(2, 2, 0)}, {"KNR", num(9, 2, 0)}});
        ws.current().go_top();
        app.globals().dateiname = "AUFTRAG.DBF";
        set = do_relatio(app, 6, 35, app.globals()._fnwin);
        if (set) written = ascii_expo(app, app.globals()._fnwin, 6, 19);
    });
    answer_relation(s);
    // Nr, Kunde->Seit, Kunde->Aktiv; record numbers on.
    pick(s, {1, 3, 4}, 4);
    fill(s, {"", "", "", "", "", "J", ""});
    EXPECT_EQ(s.wait_exit(), 0);
    ASSERT_TRUE(set);
    EXPECT_TRUE(written);
    EXPECT_EQ(s.read_file("EXPORT.TXT"), "    1  " + g3 + " 1" + g3 + "01.02.2020" + g3 + ".T." + "\r\n" + "    2  " +
                                             g3 + " 2" + g3 + "  .  .    " + g3 + ".F.");
}
