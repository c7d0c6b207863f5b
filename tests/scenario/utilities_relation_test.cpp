// Relations through the menu: the candidate search over the directory, the
// child's index, the combined columns in the browser with a child cell
// edited, parent records without a child, _NEWDATEI with deleted records,
// order and filter, and append-from.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/relation.h"
#include "query_support.h"
#include "runtime/value/text.h"
#include "utilities/relation_dialog.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

void put_row(xb::WorkArea& a, const std::vector<std::pair<std::string, xb::Value>>& values) {
    a.append_blank();
    for (const auto& [name, v] : values) a.put(name, v);
}

xb::Value n(double v, int len = 6, int dec = 0) { return xb::Value::number(v, len, dec); }
xb::Value c(const std::string& s) { return xb::Value::chr(s); }

// BESTELL (parent): BESTNR N6, KUNDNR N6, NAME C10, BETRAG N8.2; KUNDEN
// (child): KUNDNR N6, NAME C20, ORT C15; tables that must not be offered;
// a file that is no table at all.
void make_relation_tables(App& app, Scenario& s) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("KUNDEN.DBF", {{"KUNDNR", 'N', 6, 0, 0}, {"NAME", 'C', 20, 0, 0}, {"ORT", 'C', 15, 0, 0}});
    ws.create_table("WIDE.DBF", {{"KUNDNR", 'N', 8, 0, 0}});
    ws.create_table("CHARKEY.DBF", {{"KUNDNR", 'C', 6, 0, 0}});
    ws.create_table("1999.DBF", {{"KUNDNR", 'N', 6, 0, 0}});
    ws.create_table("ZKUNDEN.DBF", {{"KUNDNR", 'N', 6, 0, 0}, {"TEL", 'C', 10, 0, 0}});
    s.write_file("JUNK.DBF", "this is not a table");
    usenet(app, "KUNDEN.DBF", true);
    put_row(ws.current(), {{"KUNDNR", n(1)}, {"NAME", c("Meier")}, {"ORT", c("WIEN")}});
    put_row(ws.current(), {{"KUNDNR", n(2)}, {"NAME", c("Bauer")}, {"ORT", c("GRAZ")}});
    ws.current().close();
    ws.create_table("BESTELL.DBF", {{"BESTNR", 'N', 6, 0, 0}, {"KUNDNR", 'N', 6, 0, 0},
                                    {"NAME", 'C', 10, 0, 0}, {"BETRAG", 'N', 8, 2, 0}});
    usenet(app, "BESTELL.DBF", true);
    auto& b = ws.current();
    put_row(b, {{"BESTNR", n(10)}, {"KUNDNR", n(2)}, {"NAME", c("b10")}, {"BETRAG", n(5, 8, 2)}});
    put_row(b, {{"BESTNR", n(11)}, {"KUNDNR", n(7)}, {"NAME", c("b11")}, {"BETRAG", n(6, 8, 2)}});
    put_row(b, {{"BESTNR", n(12)}, {"KUNDNR", n(1)}, {"NAME", c("b12")}, {"BETRAG", n(7, 8, 2)}});
    b.go_top();
    app.globals().dateiname = "BESTELL.DBF";
}

// Utilities > Relation, key KUNDNR (second row), the first child offered.
void set_relation(Scenario& s) {
    for (int i = 0; i < 4; ++i) s.press(key::right);
    s.press('r');
    s.press(key::down);
    s.press(key::enter);
}

}  // namespace

TEST(UtilitiesRelation, OnlyMatchingTablesAreOfferedAndTheRelationIsSet) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) { make_relation_tables(a, s); }, &app);
    set_relation(s);
    // Every table after ones that do not qualify is examined; the junk file
    // is skipped without an error box.
    EXPECT_GE(s.row_of("Tochterdatei"), 0) << s.dump();
    EXPECT_GE(s.row_of("KUNDEN.DBF"), 0);
    EXPECT_GE(s.row_of("ZKUNDEN.DBF"), 0);
    for (const char* absent : {"WIDE.DBF", "CHARKEY.DBF", "1999.DBF", "BESTELL.DBF", "JUNK.DBF"})
        for (int row = 3; row < 21; ++row)
            EXPECT_EQ(s.row_text(row).find(absent), std::string::npos) << absent << s.dump();
    s.press(key::enter);
    App& a = *app.load();
    const auto& g = a.globals();
    EXPECT_TRUE(g._relok) << s.dump();
    EXPECT_EQ(g._relfeld, "KUNDNR");
    EXPECT_EQ(g._datrel, "KUNDEN.DBF");
    EXPECT_EQ(g._ranz, 6);
    std::vector<std::string> names;
    for (const auto& f : g._rfields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Bestnr", "Kundnr", "Name", "Betrag", "Kunden->Name", "Kunden->Ort"}));
    EXPECT_GE(s.row_of("Relation: Eltern BESTELL.DBF; Schlüssel 'KUNDNR'"), 0) << s.dump();
    // The relation's index stays: it is not a scratch file of the run.
    EXPECT_TRUE(fs::exists(s.dir() / "KUNDEN.NTX"));
    for (const auto& f : g.scratch_files) EXPECT_EQ(f.find("KUNDEN.NTX"), std::string::npos) << f;
    EXPECT_FALSE(fs::exists(s.dir() / "_REL_DBF.DBF"));
    EXPECT_FALSE(fs::exists(s.dir() / "_rel_dbf.dbf"));
    // Menu: Verbinden, Erstellen, Struktur-Edit, Sortieren, Löschen aller
    // Sätze and Relation are disabled.
    for (int item : {4, 6, 7, 16, 27, 42}) EXPECT_FALSE(g._menpktok[item]) << item;
    EXPECT_TRUE(g._menpktok[1]);
    EXPECT_EQ(workspace(a).current().alias(), "BESTELL");
}

TEST(UtilitiesRelation, BrowserShowsCombinedColumnsAndEditsTheChildCell) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) { make_relation_tables(a, s); }, &app);
    set_relation(s);
    s.press(key::enter);
    // Bearbeiten > Browsemodus.
    for (int i = 0; i < 3; ++i) s.press(key::left);
    s.press('b');
    const int head = s.row_of("Kunden->Name");
    EXPECT_GE(head, 0) << s.dump();
    // Parent record 1 (KUNDNR 2) shows Bauer, record 2 (KUNDNR 7, no
    // customer) empty child columns, record 3 Meier.
    const int first = s.row_of("b10");
    ASSERT_GE(first, 0) << s.dump();
    EXPECT_NE(s.row_text(first).find("Bauer"), std::string::npos) << s.dump();
    EXPECT_EQ(s.row_text(first + 1).find("Meier"), std::string::npos);
    EXPECT_EQ(s.row_text(first + 1).find("Bauer"), std::string::npos);
    EXPECT_NE(s.row_text(first + 2).find("Meier"), std::string::npos);
    // Edit the child's NAME of the first record (the fifth column).
    for (int i = 0; i < 4; ++i) s.press(key::right);
    s.press(key::enter);
    s.type("Bauer-Neu");
    s.press(key::enter);
    s.press(key::esc);
    App& a = *app.load();
    xb::Workspace& ws = workspace(a);
    xb::WorkArea& child = ws.area(std::stoi(a.globals()._relsel));
    child.go_to(2);
    EXPECT_EQ(xb::trim(child.get("NAME").text()), "Bauer-Neu") << s.dump();
    // The parent's own NAME stayed.
    xb::WorkArea& parent = ws.current();
    parent.go_to(1);
    EXPECT_EQ(xb::trim(parent.get("NAME").text()), "b10");
}

TEST(UtilitiesRelation, NoMatchingTableGivesTheMessageAndLeavesTheParentOpen) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) { make_relation_tables(a, s); }, &app);
    for (int i = 0; i < 4; ++i) s.press(key::right);
    s.press('r');
    s.press(key::enter);  // BESTNR: no other table has it
    EXPECT_GE(s.row_of("die das von Ihnen angegebene Schlüsselfeld besitzen!"), 0) << s.dump();
    s.press(key::enter);
    App& a = *app.load();
    EXPECT_FALSE(a.globals()._relok);
    EXPECT_EQ(workspace(a).current().alias(), "BESTELL");
    EXPECT_TRUE(a.globals()._menpktok[42]);
    EXPECT_FALSE(fs::exists(s.dir() / "_REL_DBF.DBF"));
}

TEST(UtilitiesRelation, NewdateiSkipsDeletedRecordsAndFollowsFilterAndOrder) {
    Scenario s;
    std::vector<std::string> rows, fields;
    bool set = false;
    start_after_init(s, [&](App& app) {
        register_menu_actions(app);
        make_relation_tables(app, s);
        xb::WorkArea& parent = workspace(app).current();
        parent.go_to(3);
        parent.delete_record();
        parent.set_filter("BETRAG < 100");
        parent.index_on("-BESTNR", "DESC.NTX");
        set = do_relatio(app, 6, 35, app.globals()._fnwin);
        if (!set) return;
        _newdatei(app, "ALLE.DBF");
        const int back = parent.number();
        workspace(app).select(0);
        usenet(app, "ALLE.DBF", true);
        xb::WorkArea& t = workspace(app).current();
        for (const auto& f : t.structure()) fields.push_back(f.name);
        for (t.go_top(); !t.eof(); t.skip(1))
            rows.push_back(xb::alltrim(xb::str_default(t.get("BESTNR"))) + "|" + xb::trim(t.get("NAME").text()) +
                           "|" + xb::trim(t.get("ORT").text()));
        t.close();
        workspace(app).select(back);
    });
    s.press(key::down);
    s.press(key::enter);
    s.press(key::enter);
    s.wait_exit();
    ASSERT_TRUE(set);
    // The parent's NAME is kept, the child's left out.
    EXPECT_EQ(fields, (std::vector<std::string>{"BESTNR", "KUNDNR", "NAME", "BETRAG", "ORT"}));
    // Record 12 deleted; descending order: 11 (no customer), 10 (GRAZ).
    EXPECT_EQ(rows, (std::vector<std::string>{"11|b11|", "10|b10|GRAZ"}));
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "temp.dbf"));
}

TEST(UtilitiesRelation, BranchesOfTheOtherDialogsUseTheCombinedList) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) { make_relation_tables(a, s); }, &app);
    set_relation(s);
    s.press(key::enter);
    // Datei > Struktur-View: the combined list, 19 characters wide.
    for (int i = 0; i < 4; ++i) s.press(key::left);
    s.press('v');
    EXPECT_GE(s.row_of("Feldname               Typ   Länge  Dez"), 0) << s.dump();
    EXPECT_GE(s.row_of("KUNDEN->NAME            C     20     0"), 0) << s.dump();
    s.press(key::esc);
    // The browser: a child cell of a parent record without a child record
    // gives the child a record with the parent's key.
    s.press(key::right);
    s.press('b');
    s.press(key::down);
    for (int i = 0; i < 4; ++i) s.press(key::right);
    s.press(key::enter);
    s.type("Neukunde");
    s.press(key::enter);
    EXPECT_GE(s.row_of("Neukunde"), 0) << s.dump();
    s.press(key::esc);
    App& a = *app.load();
    xb::WorkArea& child = workspace(a).area(std::stoi(a.globals()._relsel));
    ASSERT_EQ(child.lastrec(), 3u);
    child.go_to(3);
    EXPECT_EQ(child.get("KUNDNR").number_value(), 7);
    EXPECT_EQ(xb::trim(child.get("NAME").text()), "Neukunde");
}

TEST(UtilitiesRelation, ChildFieldsInStatisticsAndGrouping) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) {
        make_relation_tables(a, s);
        workspace(a).current().close();
        usenet(a, "KUNDEN.DBF", true);
        a.globals().dateiname = "KUNDEN.DBF";
    }, &app);
    for (int i = 0; i < 4; ++i) s.press(key::right);
    s.press('r');
    s.press(key::enter);  // KUNDNR
    const int bestell = s.row_of("BESTELL.DBF"), other = s.row_of("ZKUNDEN.DBF");
    ASSERT_GE(bestell, 0) << s.dump();
    if (other >= 0 && other < bestell) s.press(key::down);
    s.press(key::enter);
    App& a = *app.load();
    ASSERT_TRUE(a.globals()._relok) << s.dump();
    EXPECT_EQ(a.globals()._datrel, "BESTELL.DBF");
    // Statistik > Summe/Mittelwert offers the child's numeric fields.
    s.press('s');
    s.press('s');
    EXPECT_GE(s.row_of("BESTELL->BETRAG"), 0) << s.dump();
    s.press(key::end);
    s.press(key::enter);
    // Customer 1 has order 12 (7.00), customer 2 order 10 (5.00): the
    // relation finds the first order of each.
    EXPECT_GE(s.row_of("SUMME:      12.00"), 0) << s.dump();
    s.press(key::enter);
    s.press(key::esc);
    // Gruppenbildung: an incomplete definition gets the dialog's message
    // under the relation too; then the child's BETRAG becomes the column RBETRAG.
    s.press('g');
    s.type("ORT +");
    s.press(key::enter);
    EXPECT_GE(s.row_of("Die von Ihnen angegebene Indexbedingung ist fehlerhaft!"), 0) << s.dump();
    s.press(key::enter);
    EXPECT_TRUE(a.globals()._relok) << s.dump();
    s.press(key::home);
    for (int i = 0; i < 10; ++i) s.press(key::del);
    s.type("ORT");
    s.press(key::enter);
    EXPECT_GE(s.row_of("DATEI: GROUPS.DBF"), 0) << s.dump();
    EXPECT_GE(s.row_of("Rbetrag"), 0) << s.dump();
    s.press(key::esc);
    EXPECT_TRUE(a.globals()._relok);
    xb::Workspace& ws = workspace(a);
    const int back = ws.current_number();
    ws.select(0);
    ASSERT_TRUE(ws.current().use("GROUPS.DBF"));
    std::vector<std::string> names;
    for (const auto& f : ws.current().structure()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"_GRUPPE_", "_MEMBERS_", "KUNDNR", "RBESTNR", "RBETRAG"}));
    ws.current().go_top();
    EXPECT_EQ(xb::trim(ws.current().get(0).text()), "GRAZ");
    EXPECT_EQ(ws.current().get("RBETRAG").number_value(), 5);
    ws.current().close();
    ws.select(back);
}

TEST(UtilitiesRelation, SaveAsReachesNewdateiThroughItsHook) {
    Scenario s;
    bool saved = false, set = false;
    long records = -1;
    start_after_init(s, [&](App& app) {
        register_menu_actions(app);
        make_relation_tables(app, s);
        set = do_relatio(app, 6, 35, app.globals()._fnwin);
        if (!set) return;
        saved = run_newdatei(app, "HOOK.DBF");
        const int back = workspace(app).current_number();
        workspace(app).select(0);
        usenet(app, "HOOK.DBF", true);
        records = static_cast<long>(workspace(app).current().lastrec());
        workspace(app).current().close();
        workspace(app).select(back);
    });
    s.press(key::down);
    s.press(key::enter);
    s.press(key::enter);
    s.wait_exit();
    ASSERT_TRUE(set);
    EXPECT_TRUE(saved);
    EXPECT_EQ(records, 3);
}

TEST(UtilitiesRelation, SpeichernUnterWritesTheCombinedRecords) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) { make_relation_tables(a, s); }, &app);
    set_relation(s);
    s.press(key::enter);
    for (int i = 0; i < 4; ++i) s.press(key::left);
    s.press('u');
    s.press(key::ctrl_y);
    s.type("KOMBI.DBF");
    s.press(key::enter);
    EXPECT_GE(s.row_of("abgespeichert!"), 0) << s.dump();
    s.press(key::enter);
    App& a = *app.load();
    xb::Workspace& ws = workspace(a);
    const int back = ws.current_number();
    ws.select(0);
    ASSERT_TRUE(ws.current().use("KOMBI.DBF")) << s.dump();
    std::vector<std::string> names;
    for (const auto& f : ws.current().structure()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"BESTNR", "KUNDNR", "NAME", "BETRAG", "ORT"}));
    EXPECT_EQ(ws.current().lastrec(), 3u);
    ws.current().go_to(3);
    EXPECT_EQ(xb::trim(ws.current().get("ORT").text()), "WIEN");
    ws.current().close();
    ws.select(back);
}
