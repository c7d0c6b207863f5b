// Statistik through the menu: sum, mean and count of a numeric field, and
// the grouping into GROUPS.DBF (numbers, UPPER() of a text, dates, an empty
// filter, a definition of logical or memo type, a field whose values are
// all empty, the sum column of a related table's field).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/relation.h"
#include "query_support.h"
#include "runtime/value/text.h"
#include "utilities/grouping.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

struct Row {
    double wert;
    std::string ort;
    double plz;
    int year, month, day;
};

// ZAHLEN.DBF: WERT N5, ORT C10, PLZ N4, DATUM D, AKTIV L, NOTIZ M.
void open_zahlen(App& app, const std::vector<Row>& rows, const std::string& dir = "") {
    xb::Workspace& ws = workspace(app);
    app.globals()._dir = dir;
    ws.create_table(dir + "ZAHLEN.DBF", {{"WERT", 'N', 5, 0, 0},
                                   {"ORT", 'C', 10, 0, 0},
                                   {"PLZ", 'N', 4, 0, 0},
                                   {"DATUM", 'D', 8, 0, 0},
                                   {"AKTIV", 'L', 1, 0, 0},
                                   {"NOTIZ", 'M', 10, 0, 0}});
    usenet(app, dir + "ZAHLEN.DBF", true);
    for (const Row& r : rows) {
        appendnet(app);
        auto& a = ws.current();
        a.put("WERT", xb::Value::number(r.wert, 5, 0));
        a.put("ORT", xb::Value::chr(r.ort));
        a.put("PLZ", xb::Value::number(r.plz, 4, 0));
        if (r.year) a.put("DATUM", xb::Value::date(xb::julian_from_ymd(r.year, r.month, r.day)));
    }
    ws.current().go_top();
    app.globals().dateiname = "ZAHLEN.DBF";
}

void statistik(Scenario& s) {
    for (int i = 0; i < 4; ++i) s.press(key::right);
    s.press('s');
}

// Reads GROUPS.DBF in a free area of the program's workspace (the program
// waits for input meanwhile) as "group|members|sums...".
std::vector<std::string> groups_of(App& app, std::vector<xb::FieldInfo>* structure = nullptr) {
    xb::Workspace& ws = workspace(app);
    const int back = ws.current_number();
    ws.select(0);
    xb::WorkArea& t = ws.current();
    std::vector<std::string> out;
    if (t.use("GROUPS.DBF")) {
        if (structure) *structure = t.structure();
        for (t.go_top(); !t.eof(); t.skip(1)) {
            std::string line = xb::trim(t.get(0).text());
            for (int i = 1; i < t.field_count(); ++i) line += "|" + xb::alltrim(xb::str_default(t.get(i)));
            out.push_back(line);
        }
        t.close();
    }
    ws.select(back);
    return out;
}

}  // namespace

TEST(UtilitiesStatistics, SumMeanAndCount) {
    struct Case {
        std::vector<Row> rows;
        std::string sum, mean, count;
    } cases[] = {
        {{{1, "A", 1, 0, 0, 0}, {2, "A", 1, 0, 0, 0}, {3, "A", 1, 0, 0, 0}}, "SUMME:      6", "MITTELWERT: 2.00", "ANZAHL:     3"},
        {std::vector<Row>(1000, Row{0, "A", 1, 0, 0, 0}), "SUMME:      0", "MITTELWERT: 0.00", "ANZAHL:     1000"},
    };
    for (const auto& c : cases) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [&](App& a) { open_zahlen(a, c.rows); }, &app);
        statistik(s);
        s.press('s');
        EXPECT_GE(s.row_of("PLZ"), 0) << s.dump();
        s.press(key::enter);  // WERT
        const int sum = s.row_of(c.sum);
        ASSERT_GE(sum, 0) << s.dump();
        EXPECT_GE(s.row_of("das Feld 'WERT' berechnet:"), 0);
        EXPECT_EQ(s.row_of(c.mean), sum + 1) << s.dump();
        EXPECT_EQ(s.row_of(c.count), sum + 2);
        // The three texts are padded to one width: each row shows the same
        // number of characters up to the frame.
        const int col = s.column_of(sum, "SUMME:");
        EXPECT_EQ(s.column_of(sum + 1, "MITTELWERT:"), col);
        s.press(key::enter);
        // The picker is offered again with the same field.
        EXPECT_GE(s.row_of("WERT"), 0) << s.dump();
    }
}

TEST(UtilitiesStatistics, NoNumericFieldGivesTheMessage) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) {
        workspace(a).create_table("TEXTE.DBF", {{"NAME", 'C', 10, 0, 0}});
        usenet(a, "TEXTE.DBF", true);
        appendnet(a);
        a.globals().dateiname = "TEXTE.DBF";
    }, &app);
    statistik(s);
    s.press('s');
    EXPECT_GE(s.row_of("Die aktuelle Tabelle besitzt keine numerischen Felder!"), 0) << s.dump();
}

TEST(UtilitiesStatistics, GroupsAsTheDefinitionGivesThem) {
    const std::vector<Row> rows{{1, "Wien", 9020, 2020, 1, 2},
                                {2, "WIEN", 9020, 2020, 1, 2},
                                {4, "Graz", 1010, 2019, 5, 6}};
    struct Case {
        std::string definition;
        std::string filter;
        std::vector<std::string> groups;
        int group_length;
    } cases[] = {
        {"PLZ", "", {"1010|1|4|1010", "9020|2|3|18040"}, 10},
        {"UPPER(ORT)", "", {"GRAZ|1|4|1010", "WIEN|2|3|18040"}, 10},
        {"DATUM", "", {"06.05.2019|1|4|1010", "02.01.2020|2|3|18040"}, 10},
        {"STR(WERT,1)", "", {"1|1|1|9020", "2|1|2|9020", "4|1|4|1010"}, 1},
    };
    for (const auto& c : cases) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [&](App& a) {
            open_zahlen(a, rows);
            if (!c.filter.empty()) {
                workspace(a).current().set_filter(c.filter);
                a.globals()._filteron = true;
            }
        }, &app);
        statistik(s);
        s.press('g');
        EXPECT_GE(s.row_of("Definition der Gruppe:"), 0) << s.dump();
        s.type(c.definition);
        s.press(key::enter);
        // GROUPS.DBF in the browser, editable.
        EXPECT_GE(s.row_of("DATEI: GROUPS.DBF"), 0) << c.definition << s.dump();
        EXPECT_GE(s.row_of("<EINFG>-Satz einf."), 0);
        s.press(key::esc);
        App& a = *app.load();
        std::vector<xb::FieldInfo> structure;
        EXPECT_EQ(groups_of(a, &structure), c.groups) << c.definition;
        ASSERT_EQ(structure.size(), 4u) << c.definition << s.dump();
        EXPECT_EQ(structure[0].name, "_GRUPPE_");
        EXPECT_EQ(structure[0].length, c.group_length) << c.definition;
        EXPECT_EQ(structure[1].name, "_MEMBERS_");
        EXPECT_EQ(structure[2].name, "WERT");
        EXPECT_EQ(structure[2].length, 9);
        EXPECT_EQ(structure[3].name, "PLZ");
        // The grouping index is a scratch file; the table's index mode is off.
        const auto& scratch = a.globals().scratch_files;
        EXPECT_NE(std::find(scratch.begin(), scratch.end(), "I_TEMP.NTX"), scratch.end());
        EXPECT_FALSE(a.globals()._indexon);
        EXPECT_EQ(workspace(a).current().alias(), "ZAHLEN");
        EXPECT_EQ(workspace(a).current().order_count(), 0);
        EXPECT_EQ(a.globals().dateiname, "ZAHLEN.DBF");
    }
}

// The status rows name GROUPS.DBF while it is browsed, without the filter
// and sort state of the grouped table; that table's state comes back after.
TEST(UtilitiesStatistics, TheGroupBrowserShowsTheGroupTablesOwnStatus) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) {
        open_zahlen(a, {{1, "Wien", 9020, 2020, 1, 2}, {2, "Graz", 1010, 2020, 1, 2}, {0, "Linz", 4020, 2020, 1, 2}});
        workspace(a).current().set_filter("WERT > 0");
        a.globals()._filteron = true;
        a.globals()._anzfilter = 2;
        a.globals()._sorton = true;
        _aktdbfdat(a, a.globals()._fmenline, 1);
    }, &app);
    EXPECT_NE(s.row_text(23).find("Aktuelle Tabelle: ZAHLEN.DBF (gefiltert & sortiert)◄"), std::string::npos) << s.dump();
    statistik(s);
    s.press('g');
    s.type("ORT");
    s.press(key::enter);
    ASSERT_GE(s.row_of("DATEI: GROUPS.DBF"), 0) << s.dump();
    EXPECT_NE(s.row_text(23).find("Aktuelle Tabelle: GROUPS.DBF◄"), std::string::npos) << s.dump();
    EXPECT_LT(s.row_of("gefiltert"), 0) << s.dump();
    EXPECT_LT(s.row_of("Gefilterte Anzahl"), 0) << s.dump();
    EXPECT_GE(s.row_of("Anzahl: 2"), 0) << s.dump();  // the two groups the filter lets through
    s.press(key::esc);
    EXPECT_NE(s.row_text(23).find("Aktuelle Tabelle: ZAHLEN.DBF (gefiltert & sortiert)◄"), std::string::npos) << s.dump();
    App& a = *app.load();
    EXPECT_EQ(groups_of(a), (std::vector<std::string>{"Graz|1|2|1010", "Wien|1|1|9020"}));
    EXPECT_TRUE(a.globals()._filteron);
    EXPECT_TRUE(a.globals()._sorton);
    EXPECT_EQ(workspace(a).current().filter_text(), "WERT > 0");
}

TEST(UtilitiesStatistics, BadDefinitionsAreRefusedAndTheDialogAsksAgain) {
    // Also with the table in _DIR, away from the current directory.
    for (std::string dir : {"", "DATEN\\"})
    for (std::string definition : {"AKTIV", "NOTIZ", "NOSUCH", "PLZ +"}) {
        Scenario s;
        if (!dir.empty()) fs::create_directory(s.dir() / "DATEN");
        std::atomic<App*> app{nullptr};
        start_menu(s, [&](App& a) { open_zahlen(a, {{1, "Wien", 9020, 2020, 1, 2}}, dir); }, &app);
        statistik(s);
        s.press('g');
        s.type(definition);
        s.press(key::enter);
        EXPECT_GE(s.row_of("Die von Ihnen angegebene Indexbedingung ist fehlerhaft!"), 0) << definition << s.dump();
        s.press(key::enter);
        EXPECT_GE(s.row_of("Definition der Gruppe:"), 0) << definition << s.dump();
        EXPECT_FALSE(fs::exists(s.dir() / "GROUPS.DBF") || fs::exists(s.dir() / "DATEN" / "GROUPS.DBF")) << definition;
        // A refused definition is no unexpected error: no error log.
        for (const auto& e : fs::directory_iterator(s.dir()))
            EXPECT_NE(e.path().extension(), ".ERR") << definition << " " << e.path();
        // A good definition afterwards still works.
        for (std::size_t i = 0; i < 10; ++i) s.press(key::del);
        s.type("PLZ");
        s.press(key::enter);
        EXPECT_GE(s.row_of("DATEI: GROUPS.DBF"), 0) << definition << s.dump();
    }
}

TEST(UtilitiesStatistics, EmptyDefinitionAndEmptyTable) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [&](App& a) { open_zahlen(a, {{1, "", 0, 0, 0, 0}, {2, "", 0, 0, 0, 0}}); }, &app);
    statistik(s);
    s.press('g');
    s.press(key::enter);
    EXPECT_GE(s.row_of("Sie müssen eine Indexbedingung angeben!"), 0) << s.dump();
    s.press(key::enter);
    // All values empty: one group of blanks.
    s.type("ORT");
    s.press(key::enter);
    EXPECT_GE(s.row_of("DATEI: GROUPS.DBF"), 0) << s.dump();
    s.press(key::esc);
    EXPECT_EQ(groups_of(*app.load()), (std::vector<std::string>{"|2|3|0"}));
}

TEST(UtilitiesStatistics, AFilterThatLetsNoRecordPassGivesAnEmptyGroupTable) {
    Scenario s;
    std::vector<std::string> groups{"not read"};
    std::vector<xb::FieldInfo> structure;
    start_after_init(s, [&](App& app) {
        open_zahlen(app, {{1, "Wien", 9020, 2020, 1, 2}, {2, "Graz", 1010, 2020, 1, 2}});
        xb::WorkArea& area = workspace(app).current();
        area.set_filter("WERT > 100");
        area.index_on("ORT", "I_TEMP");
        area.go_top();
        _countgrou(app, "ORT", 'C', 0, 1);
        groups = groups_of(app, &structure);
    });
    s.wait_exit();
    EXPECT_TRUE(groups.empty());
    ASSERT_EQ(structure.size(), 4u);
    EXPECT_EQ(structure[0].length, 10);
}

TEST(UtilitiesStatistics, ASumTooWideForItsColumnWidensTheColumn) {
    // N(1,0) gives a sum column of 5 places; 12000 nines sum to 108000.
    Scenario s;
    std::vector<std::string> groups;
    std::vector<xb::FieldInfo> structure;
    start_after_init(s, [&](App& app) {
        xb::Workspace& ws = workspace(app);
        ws.create_table("EINS.DBF", {{"ZIFFER", 'N', 1, 0, 0}, {"ORT", 'C', 4, 0, 0}});
        usenet(app, "EINS.DBF", true);
        for (int i = 0; i < 12000; ++i) {
            ws.current().append_blank();
            ws.current().put(0, xb::Value::number(9, 1, 0));
            ws.current().put(1, xb::Value::chr(i < 2 ? "GRAZ" : "WIEN"));
        }
        ws.current().index_on("ORT", "I_TEMP");
        _countgrou(app, "ORT", 'C', 12000, 5);
        groups = groups_of(app, &structure);
    });
    s.wait_exit();
    EXPECT_EQ(groups, (std::vector<std::string>{"GRAZ|2|18", "WIEN|11998|107982"}));
    ASSERT_EQ(structure.size(), 3u);
    EXPECT_EQ(structure[1].length, 7);
    EXPECT_EQ(structure[2].length, 6);
}

// The engine's walk over the record bytes and the walk through Values give
// GROUPS.DBF byte for byte alike: several groups, deleted records, a filter,
// blank values, sums too wide for their columns, keys of every type.
TEST(UtilitiesStatistics, TheFastWalkWritesWhatTheGeneralWalkWrites) {
    Scenario s;
    struct Result {
        std::string definition, fast, general;
        std::vector<std::string> groups;
        std::vector<xb::FieldInfo> structure;
    };
    std::vector<Result> results;
    start_after_init(s, [&](App& app) {
        xb::Workspace& ws = workspace(app);
        // ZIFFER N1 sums past its column's 5 places; BETRAG has decimals.
        ws.create_table("MISCH.DBF", {{"ZIFFER", 'N', 1, 0, 0},
                                      {"ORT", 'C', 6, 0, 0},
                                      {"BETRAG", 'N', 7, 2, 0},
                                      {"PLZ", 'N', 4, 0, 0},
                                      {"DATUM", 'D', 8, 0, 0}});
        usenet(app, "MISCH.DBF", true);
        xb::WorkArea& area = ws.current();
        const char* orte[] = {"Wien", "WIEN", "Graz", "", "Linz", "graz"};
        // Nine in ten records are Wien or WIEN.
        for (int i = 0; i < 12400; ++i) {
            area.append_blank();
            area.put(0, xb::Value::number(9, 1, 0));
            area.put(1, xb::Value::chr(orte[i % 20 < 18 ? i % 2 : 2 + (i / 20) % 4]));
            if (i % 7) area.put(2, xb::Value::number((i % 1000) / 100.0 + 0.01 * (i % 3), 7, 2));
            if (i % 5) area.put(3, xb::Value::number(1000 + (i % 4) * 10, 4, 0));
            if (i % 9) area.put(4, xb::Value::date(xb::julian_from_ymd(2020, 1 + i % 12, 1 + i % 28)));
            if (i % 17 == 3) area.delete_record();
        }
        app.globals().dateiname = "MISCH.DBF";
        const auto slurp = [] {
            std::ifstream in("GROUPS.DBF", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        // Each key, then the same after records changed and appended under
        // the index, and orders that are not the key's (groups that come
        // back, runs not in file order).
        const std::vector<std::pair<std::string, std::string>> keys{
            {"ORT", "ORT"},     {"UPPER(ORT)", "UPPER(ORT)"}, {"PLZ", "PLZ"},
            {"PLZ / 3", "PLZ / 3"}, {"DATUM", "DATUM"},       {"LEFT(ORT, 1) + STR(PLZ)", "LEFT(ORT, 1) + STR(PLZ)"},
            {"ORT", "PLZ"},     {"10000 - PLZ", "ORT"},      {"NAME_ORDER", "DATUM"},
            {"ORT + STR(99999 - RECNO())", "ORT"}};
        for (const std::string filter : {"", "BETRAG > 5"})
            for (const bool changed : {false, true})
            for (const auto& [index_key, definition] : keys) {
                area.set_filter(filter);
                area.index_on(index_key == "NAME_ORDER" ? "STR(ZIFFER) + STR(99999 - RECNO())" : index_key, "I_TEMP");
                if (changed) {
                    for (std::uint32_t r : {1u, 5u, 400u}) {
                        area.go_to(r);
                        area.put(1, xb::Value::chr(orte[(r + 1) % 6]));
                        area.put(3, xb::Value::number(1010, 4, 0));
                        area.put(4, xb::Value::date(xb::julian_from_ymd(2020, 3, 3)));
                    }
                    area.append_blank();
                    area.put(0, xb::Value::number(9, 1, 0));
                    area.put(1, xb::Value::chr("Wien"));
                    area.put(2, xb::Value::number(7.5, 7, 2));
                }
                const long menge = area.count(xb::Scope::all());
                const std::string type = xb::type_of(app.rt(), definition);
                Result r{index_key + " / " + definition + " / " + filter + (changed ? " / changed" : ""), "", "", {}, {}};
                area.go_top();
                _countgrou(app, definition, type[0], menge, 5);
                r.fast = slurp();
                r.groups = groups_of(app, &r.structure);
                area.go_top();
                _countgrou(app, definition, type[0], menge, 5, true);
                r.general = slurp();
                area.close_orders();
                results.push_back(std::move(r));
            }
    });
    s.wait_exit();
    ASSERT_EQ(results.size(), 40u);
    for (const Result& r : results) {
        EXPECT_GT(r.groups.size(), 1u) << r.definition;
        EXPECT_FALSE(r.fast.empty()) << r.definition;
        EXPECT_TRUE(r.fast == r.general) << r.definition;
    }
    // UPPER(ORT): blanks, GRAZ, LINZ, WIEN; WIEN of 11160 nines is wider
    // than ZIFFER's 5 places.
    const Result& upper = results[1];
    ASSERT_EQ(upper.groups.size(), 4u);
    EXPECT_EQ(upper.groups[3].substr(0, 17), "WIEN|11160|100440") << upper.groups[3];
    EXPECT_EQ(upper.structure[2].length, 6);
}

// Incomplete definitions, typed or left so by the expression builder: each
// gets the dialog's own message and the dialog again, no unexpected error.
TEST(UtilitiesStatistics, IncompleteDefinitionsGetTheDialogsMessage) {
    struct Case {
        std::string typed;
        int builder_operator;  // -1: typed only; else then F1, "Operand", this entry, Esc
    };
    const std::vector<Case> cases{{"PLZ +", -1},       {"PLZ +  ", -1},    {"+", -1},          {"PLZ + ORT +", -1},
                                  {"(PLZ", -1},        {"PLZ ++ ORT", -1}, {"PLZ ++", -1},     {"-", -1},
                                  {"PLZ", 7},          {"PLZ", 8},         {"", 8},            {"(PLZ", 0},
                                  {"UPPER(ORT", -1},   {"ORT +", 8},       {"PLZ + ", 7},
                                  {"PLZ + ORT", -1},   {"ORT + PLZ", -1},  {"PLZ ORT", -1},    {"PLZ +", 6}};
    // Also with a filter on and the table in _DIR, which the error path restores.
    for (const bool filtered : {false, true})
    for (const Case& c : cases) {
        const std::string what =
            "\"" + c.typed + "\" builder " + std::to_string(c.builder_operator) + (filtered ? " filtered" : "");
        Scenario s;
        if (filtered) fs::create_directory(s.dir() / "DATEN");
        std::atomic<App*> app{nullptr};
        start_menu(s, [&](App& a) {
            open_zahlen(a, {{1, "Wien", 9020, 2020, 1, 2}, {2, "Graz", 1010, 2020, 1, 3}}, filtered ? "DATEN\\" : "");
            if (!filtered) return;
            workspace(a).current().set_filter("WERT > 0");
            a.globals()._filteron = true;
        }, &app);
        statistik(s);
        s.press('g');
        s.type(c.typed);
        if (c.builder_operator >= 0) {
            s.press(key::f1);
            s.press({key::down, key::enter});  // Operand
            for (int i = 0; i < c.builder_operator; ++i) s.press(key::down);
            s.press(key::enter);
            s.press(key::esc);  // the builder closes, the input goes on
        }
        s.press(key::enter);
        EXPECT_GE(s.row_of("Die von Ihnen angegebene Indexbedingung ist fehlerhaft!"), 0) << what << s.dump();
        s.press(key::enter);
        EXPECT_GE(s.row_of("Definition der Gruppe:"), 0) << what << s.dump();
        EXPECT_FALSE(fs::exists(s.dir() / "GROUPS.DBF") || fs::exists(s.dir() / "DATEN" / "GROUPS.DBF")) << what;
        for (const auto& e : fs::recursive_directory_iterator(s.dir()))
            EXPECT_NE(e.path().extension(), ".ERR") << what << " " << e.path();
        // The dialog still takes a good definition.
        for (std::size_t i = 0; i < 20; ++i) s.press(key::del);
        s.press(key::home);
        for (std::size_t i = 0; i < 20; ++i) s.press(key::del);
        s.type("PLZ");
        s.press(key::enter);
        EXPECT_GE(s.row_of("DATEI: GROUPS.DBF"), 0) << what << s.dump();
    }
}
