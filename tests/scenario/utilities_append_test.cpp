// Verbinden: the tables offered (every field name in the current table),
// the records appended, and a directory without another table.
#include <gtest/gtest.h>

#include "query_support.h"
#include "runtime/value/text.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// Each name becomes one record with only NAME filled, so the field list needs a NAME column unless
// the names are empty, as for CPLZ.DBF. The table is closed at the end, so a caller that wants it
// current has to open it again.
void make_table(App& app, const std::string& file, const std::vector<xb::FieldInfo>& fields,
                const std::vector<std::string>& names) {
    xb::Workspace& ws = workspace(app);
    ws.create_table(file, fields);
    usenet(app, file, true);
    for (const auto& n : names) {
        appendnet(app);
        ws.current().put("NAME", xb::Value::chr(n));
    }
    ws.current().close();
}

void open_adressen(App& app) {
    make_table(app, "ADRESSEN.DBF", {{"NAME", 'C', 20, 0, 0}, {"ORT", 'C', 15, 0, 0}, {"PLZ", 'N', 4, 0, 0}}, {"Alt"});
    usenet(app, "ADRESSEN.DBF", true);
    app.globals().dateiname = "ADRESSEN.DBF";
}

}  // namespace

TEST(UtilitiesAppend, OffersTablesWhoseFieldsAllOccurAndAppendsTheChosenOne) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) {
        // Widths differ on purpose: NAME is 10 here against 20 in ADRESSEN.DBF, and PLZ in
        // CPLZ.DBF is 6 against 4, yet both are offered. BTEL.DBF drops out because ADRESSEN.DBF
        // has no TELEFON.
        make_table(a, "AORTE.DBF", {{"NAME", 'C', 10, 0, 0}, {"ORT", 'C', 5, 0, 0}}, {"Neu1", "Neu2"});
        make_table(a, "BTEL.DBF", {{"NAME", 'C', 20, 0, 0}, {"TELEFON", 'C', 15, 0, 0}}, {"Tel"});
        make_table(a, "CPLZ.DBF", {{"PLZ", 'N', 6, 0, 0}}, {});
        s.write_file("DKAPUTT.DBF", "no table");
        // Comes last so that ADRESSEN.DBF is the current table when the menu starts.
        open_adressen(a);
    }, &app);
    s.press('r');
    EXPECT_GE(s.row_of("Anfügen von"), 0) << s.dump();
    EXPECT_GE(s.row_of("AORTE.DBF"), 0);
    EXPECT_GE(s.row_of("CPLZ.DBF"), 0);
    EXPECT_EQ(s.row_of("BTEL.DBF"), -1);
    EXPECT_EQ(s.row_of("DKAPUTT.DBF"), -1);
    // Only these rows are searched, since the open table's name may stand elsewhere on the screen.
    for (int row = 3; row < 21; ++row) EXPECT_EQ(s.row_text(row).find("ADRESSEN.DBF"), std::string::npos);
    s.press(key::enter);  // AORTE.DBF, the first in name order
    App& a = *app.load();
    xb::WorkArea& area = workspace(a).current();
    EXPECT_EQ(area.alias(), "ADRESSEN");
    // One record of its own plus two from AORTE.DBF; record 3 is therefore the last one appended.
    ASSERT_EQ(area.lastrec(), 3u) << s.dump();
    area.go_to(3);
    EXPECT_EQ(xb::trim(area.get("NAME").text()), "Neu2");
}

TEST(UtilitiesAppend, NoOtherTableGivesTheMessageAndKeepsTheTable) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    // The directory holds just the current table, which does not count as a candidate.
    start_menu(s, [&](App& a) { open_adressen(a); }, &app);
    s.press('r');
    EXPECT_GE(s.row_of("die dieselben Schlüsselfelder wie die aktive Tabelle besitzen!"), 0) << s.dump();
    s.press(key::enter);
    App& a = *app.load();
    EXPECT_EQ(workspace(a).current().alias(), "ADRESSEN");
    EXPECT_EQ(workspace(a).current().lastrec(), 1u);
}
