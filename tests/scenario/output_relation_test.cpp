// List printing and ASCII export under a relation: the combined field list
// in the wider picker, child values from the record the relation points
// at (blank text and zero numbers for a parent record without a child),
// child column headers and a child numeric sum, compared byte for byte.
#include <gtest/gtest.h>

#include "output/ascii_export.h"
#include "output/list_print.h"
#include "output_support.h"
#include "shell/actions.h"
#include "utilities/relation_dialog.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

void put_row(xb::WorkArea& a, const std::vector<std::pair<std::string, xb::Value>>& values) {
    a.append_blank();
    for (const auto& [name, v] : values) a.put(name, v);
}

xb::Value n(double v, int len, int dec) { return xb::Value::number(v, len, dec); }
xb::Value c(const std::string& s) { return xb::Value::chr(s); }

// BESTELL (parent, open): BESTNR N4, KUNDNR N4, BETRAG N7.2; orders 10
// (customer 2), 11 (customer 7, who does not exist), 12 (customer 1) and
// 13 (customer 1, deleted). KUNDEN (child): KUNDNR N4, NAME C12, STRASSE
// C15, UMSATZ N8.2.
void make_orders(App& app) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("KUNDEN.DBF", {{"KUNDNR", 'N', 4, 0, 0},
                                   {"NAME", 'C', 12, 0, 0},
                                   {"STRASSE", 'C', 15, 0, 0},
                                   {"UMSATZ", 'N', 8, 2, 0}});
    usenet(app, "KUNDEN.DBF", true);
    put_row(ws.current(), {{"KUNDNR", n(1, 4, 0)}, {"NAME", c("Meier")}, {"STRASSE", c("Hauptstr. 1")},
                           {"UMSATZ", n(20.25, 8, 2)}});
    put_row(ws.current(), {{"KUNDNR", n(2, 4, 0)}, {"NAME", c("Bauer")}, {"STRASSE", c("Ring 2")},
                           {"UMSATZ", n(1500.5, 8, 2)}});
    ws.current().close();
    ws.create_table("BESTELL.DBF", {{"BESTNR", 'N', 4, 0, 0}, {"KUNDNR", 'N', 4, 0, 0}, {"BETRAG", 'N', 7, 2, 0}});
    usenet(app, "BESTELL.DBF", true);
    xb::WorkArea& b = ws.current();
    put_row(b, {{"BESTNR", n(10, 4, 0)}, {"KUNDNR", n(2, 4, 0)}, {"BETRAG", n(5, 7, 2)}});
    put_row(b, {{"BESTNR", n(11, 4, 0)}, {"KUNDNR", n(7, 4, 0)}, {"BETRAG", n(6, 7, 2)}});
    put_row(b, {{"BESTNR", n(12, 4, 0)}, {"KUNDNR", n(1, 4, 0)}, {"BETRAG", n(7.25, 7, 2)}});
    put_row(b, {{"BESTNR", n(13, 4, 0)}, {"KUNDNR", n(1, 4, 0)}, {"BETRAG", n(100, 7, 2)}});
    b.delete_record();
    b.go_top();
    app.globals().dateiname = "BESTELL.DBF";
}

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
