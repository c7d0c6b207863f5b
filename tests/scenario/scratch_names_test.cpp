// User tables named like the program's scratch tables (_TEMP.DBF,
// _TEMP1.DBF): a structure change, a new table made with the structure
// editor and the searches keep them whole and leave no scratch file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "relation_support.h"
#include "runtime/value/text.h"
#include "tables/structure_editor.h"
#include "utilities/relation_dialog.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

// The upper-case names of the files in the working directory, sorted.
std::vector<std::string> files(const Scenario& s) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(s.dir())) out.push_back(xb::upper(e.path().filename().string()));
    std::sort(out.begin(), out.end());
    return out;
}

// Name, then the entry sequence for one row (as the structure editor's tests).
void enter_field(Scenario& s, const std::string& name, const std::string& type, const std::string& len) {
    s.type(name);
    s.press(key::enter);
    s.type(type);
    s.press(key::ctrl_y);
    s.type(len);
    s.press(key::enter);
}

// The current area as "NAME10;ORT8;|Anna|Wien|memo|...": fields, then records.
std::string contents(App& app) {
    xb::WorkArea& a = workspace(app).current();
    if (!a.used()) return "no table";
    std::string out;
    for (int i = 0; i < a.field_count(); ++i) out += a.field(i).name + std::to_string(a.field(i).length) + ";";
    for (a.go_top(); !a.eof(); a.skip(1))
        for (int i = 0; i < a.field_count(); ++i)
            out += "|" + xb::trim(a.field(i).type == 'M' ? a.memo(i) : a.get(i).text());
    return out;
}

// _name: NAME C10, NOTIZ M with two records, open exclusively as "Öffnen" leaves it.
void make_own_table(App& app, const std::string& file) {
    xb::Workspace& ws = workspace(app);
    ws.create_table(file, {{"NAME", 'C', 10, 0, 0}, {"NOTIZ", 'M', 10, 0, 0}});
    usenet(app, file, true);
    for (const char* n : {"Anna Maier", "Bernd"}) {
        appendnet(app);
        ws.current().put("NAME", xb::Value::chr(n));
        ws.current().put("NOTIZ", xb::Value::memo(std::string("Notiz ") + n));
    }
    ws.current().go_top();
    app.globals().dateiname = file;
}

}  // namespace

// Struktur-Edit of an open table whose name is a scratch table's: with the
// change saved (NAME shortened to 4, ORT added) the records and memos are
// carried over; with the change discarded the table stays as it was.
TEST(ScratchNames, StructureChangeOfATableNamedLikeAScratchTableKeepsItsRecords) {
    struct Case {
        const char* file;
        char answer;
        const char* want;
    };
    for (const Case& c : {Case{"_TEMP.DBF", 'j', "NAME4;NOTIZ10;ORT8;|Anna|Notiz Anna Maier||Bern|Notiz Bernd|"},
                          Case{"_TEMP.DBF", 'n', "NAME10;NOTIZ10;|Anna Maier|Notiz Anna Maier|Bernd|Notiz Bernd"},
                          Case{"_TEMP1.DBF", 'j', "NAME4;NOTIZ10;ORT8;|Anna|Notiz Anna Maier||Bern|Notiz Bernd|"},
                          Case{"_TEMP1.DBF", 'n', "NAME10;NOTIZ10;|Anna Maier|Notiz Anna Maier|Bernd|Notiz Bernd"}}) {
        const std::string label = std::string(c.file) + " " + c.answer;
        Scenario s;
        std::string after;
        std::string dateiname;
        start_after_init(s, [&](App& app) {
            make_own_table(app, c.file);
            stru_creat(app, false, 6, 13, app.globals()._fnwin);
            after = contents(app);
            dateiname = app.globals().dateiname;
        });
        EXPECT_NE(s.row_of(std::string("Struktur von ") + c.file), -1) << label << "\n" << s.dump();
        s.press(key::right);
        s.press(key::right);
        s.press(key::enter);  // NAME's length
        s.press(key::ctrl_y);
        s.type("4");
        s.press(key::enter);
        s.press(key::ins);
        enter_field(s, "ort", "c", "8");
        s.press(key::esc);
        EXPECT_NE(s.row_of("Soll die angegebene Struktur abgespeichert werden?"), -1) << label << "\n" << s.dump();
        s.type(std::string(1, c.answer));
        s.wait_exit();
        EXPECT_EQ(after, c.want) << label;
        EXPECT_EQ(dateiname, c.file) << label;
        // Only the table and its memo file: no scratch table is left.
        const std::string base = std::string(c.file).substr(0, std::string(c.file).find('.'));
        EXPECT_EQ(files(s), (std::vector<std::string>{base + ".DBF", base + ".DBT"})) << label;
    }
}

// "Erstellen" of a table named "_temp" or "_temp1": the new table is made
// with the fields entered, stays open, and the structure table goes.
TEST(ScratchNames, NewTableNamedLikeAScratchTableIsMade) {
    for (const char* name : {"_temp", "_temp1"}) {
        Scenario s;
        std::string after;
        start_after_init(s, [&](App& app) {
            stru_creat(app, true, 6, 13, app.globals()._fnwin);
            after = contents(app);
        });
        s.press(key::ctrl_y);
        s.type(name);
        s.press(key::enter);
        EXPECT_NE(s.row_of("Struktur von " + xb::upper(name)), -1) << name << "\n" << s.dump();
        enter_field(s, "name", "c", "20");
        enter_field(s, "ort", "c", "8");
        s.press(key::esc);
        EXPECT_NE(s.row_of("Soll die angegebene Struktur abgespeichert werden?"), -1) << name << "\n" << s.dump();
        s.type("j");
        s.wait_exit();
        EXPECT_EQ(after, "NAME20;ORT8;") << name;
        EXPECT_EQ(files(s), (std::vector<std::string>{xb::upper(name) + ".DBF"})) << name;
    }
}

// A sequential and an index search in an open _TEMP.DBF: the hits are
// browsed, and afterwards the table still holds all its records and memos.
TEST(ScratchNames, SearchInATableNamedTEMPBrowsesTheHitsAndKeepsTheTable) {
    struct Case {
        char entry;
        const char* typed;
        const char* count;
    };
    for (const Case& c : {Case{'s', "BETRAG > 400", "Anzahl: 3"}, Case{'i', "Meier", "Anzahl: 1"}}) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) {
            make_kunden(a, kunden(), "_TEMP.DBF");
            for (auto& area = workspace(a).current(); !area.eof(); area.skip(1))
                area.put("NOTIZ", xb::Value::memo("zu " + xb::trim(area.get("NAME").text())));
            workspace(a).current().go_top();
            a.globals().dateiname = "_TEMP.DBF";
        }, &app);
        s.press(key::right);
        s.press(key::right);
        s.press(c.entry);
        if (c.entry == 'i') s.press(key::enter);  // NAME
        s.type(c.typed);
        s.press(key::enter);
        EXPECT_NE(s.row_text(18).find(c.count), std::string::npos) << c.typed << "\n" << s.dump();
        s.press(key::esc);
        xb::WorkArea& area = workspace(*app.load()).current();
        ASSERT_TRUE(area.used()) << c.typed;
        EXPECT_EQ(area.alias(), "_TEMP") << c.typed;
        EXPECT_EQ(area.lastrec(), 5u) << c.typed;
        area.set_order(0);
        area.go_to(1);
        EXPECT_EQ(xb::trim(area.get("NAME").text()), "Meier") << c.typed;
        EXPECT_EQ(area.memo(area.field_index("NOTIZ")), "zu Meier") << c.typed;
        const std::vector<std::string> left = files(s);
        EXPECT_NE(std::find(left.begin(), left.end(), "_TEMP.DBT"), left.end()) << c.typed;
        for (const auto& f : left) EXPECT_EQ(f.rfind("_TEMP1", 0), std::string::npos) << c.typed << " " << f;
    }
}

// A search under a relation whose child table is named like the result
// table or like the scratch structure table of the combined fields: the
// hits hold the child's fields, and the child table stays whole.
TEST(ScratchNames, SearchUnderARelationToATableNamedLikeAScratchTableKeepsTheChild) {
    for (const std::string child : {"_TEMP.DBF", "_TEMP1.DBF"}) {
        const std::string alias = child.substr(0, child.find('.'));
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [&child](App& a) { make_orders_and_customers(a, child); }, &app);
        set_relation_by_menu(s);
        App& a = *app.load();
        ASSERT_TRUE(a.globals()._relok) << child << "\n" << s.dump();
        for (int i = 0; i < 2; ++i) s.press(key::left);
        s.press('s');
        s.type("BESTNR > 0");
        s.press(key::enter);
        EXPECT_NE(s.row_text(18).find("Anzahl: 2"), std::string::npos) << child << "\n" << s.dump();
        EXPECT_GE(s.row_of("Meier"), 0) << child << "\n" << s.dump();
        s.press(key::esc);
        EXPECT_TRUE(a.globals()._relok) << child;
        xb::WorkArea& k = child_area(a);
        ASSERT_TRUE(k.used()) << child;
        EXPECT_EQ(k.alias(), alias);
        EXPECT_EQ(records_on_disk(s, child), 1) << child;
        k.go_to(1);
        EXPECT_EQ(xb::trim(k.get("NAME").text()), "Meier") << child;
        EXPECT_EQ(k.memo(k.field_index("INFO")), "Stammkunde") << child;
        // The child's own relation index beside it, no scratch file.
        EXPECT_EQ(files(s), (std::vector<std::string>{"BESTELL.DBF", "BESTELL.DBT", alias + ".DBF", alias + ".DBT",
                                                      alias + ".NTX"}))
            << child;
    }
}

namespace {

// The customers (query_support) as the open table of that name, each with a memo.
void open_own_kunden(App& a, const std::string& file) {
    make_kunden(a, kunden(), file);
    for (auto& area = workspace(a).current(); !area.eof(); area.skip(1))
        area.put("NOTIZ", xb::Value::memo("zu " + xb::trim(area.get("NAME").text())));
    workspace(a).current().go_top();
    a.globals().dateiname = file;
}

// The open table is the customers' file, whole: five records, the memos.
void expect_kunden_kept(Scenario& s, App& app, const std::string& file, const std::string& label) {
    xb::WorkArea& area = workspace(app).current();
    ASSERT_TRUE(area.used()) << label;
    EXPECT_EQ(area.alias(), file.substr(0, file.find('.'))) << label;
    EXPECT_EQ(area.lastrec(), 5u) << label;
    const std::uint32_t keep = area.recno();
    area.go_to(4);
    EXPECT_EQ(xb::trim(area.get("NAME").text()), "Aigner") << label;
    EXPECT_EQ(area.memo(area.field_index("NOTIZ")), "zu Aigner") << label;
    area.go_to(keep);
    const std::vector<std::string> left = files(s);
    EXPECT_NE(std::find(left.begin(), left.end(), file.substr(0, file.find('.')) + ".DBT"), left.end()) << label;
}

}  // namespace

// The grouping of an open _TEMP.DBF: GROUPS.DBF is made through its
// structure table, and the grouped table stays whole.
TEST(ScratchNames, GroupingOfATableNamedTEMPKeepsTheTable) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_own_kunden(a, "_TEMP.DBF"); }, &app);
    for (int i = 0; i < 4; ++i) s.press(key::right);
    s.press('s');
    s.press('g');
    s.type("ORT");
    s.press(key::enter);
    EXPECT_GE(s.row_of("DATEI: GROUPS.DBF"), 0) << s.dump();
    s.press(key::esc);
    expect_kunden_kept(s, *app.load(), "_TEMP.DBF", "grouping");
    const std::vector<std::string> left = files(s);
    EXPECT_NE(std::find(left.begin(), left.end(), "GROUPS.DBF"), left.end());
    for (const auto& f : left) EXPECT_EQ(f.rfind("_TEMP1", 0), std::string::npos) << f;
}

// Replacing field contents in an open _TEMP1.DBF: the values are tried in
// a one-record scratch table, then every record takes its new value.
TEST(ScratchNames, ReplaceInATableNamedTEMP1ChangesItsRecords) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_own_kunden(a, "_TEMP1.DBF"); }, &app);
    s.press(key::right);
    s.press(key::right);
    s.press('r');
    s.type("betrag");
    s.press(key::enter);
    s.type("BETRAG * 2");
    s.press(key::enter);
    s.press(key::enter);
    EXPECT_GE(s.row_of("erfolgreich mit dem entsprechenden Ausdruck ersetzt!"), 0) << s.dump();
    s.press(key::enter);
    App& a = *app.load();
    expect_kunden_kept(s, a, "_TEMP1.DBF", "replace");
    xb::WorkArea& area = workspace(a).current();
    area.go_to(1);
    EXPECT_EQ(area.get("BETRAG").number_value(), 1400);
    for (const auto& f : files(s)) EXPECT_EQ(f.rfind("_TEMP11", 0), std::string::npos) << f;
}

// "Speichern unter" under a relation (_NEWDATEI): the combined records go
// to the new table through the structure table "temp.dbf", which is neither
// the child table TEMP.DBF nor the new table when the user names it TEMP.
TEST(ScratchNames, SavingARelationNextToATableNamedTEMPKeepsBoth) {
    struct Case {
        const char* child;
        const char* saved;
    };
    for (const Case& c :
         {Case{"KUNDEN.DBF", "ALLE.DBF"}, Case{"TEMP.DBF", "ALLE.DBF"}, Case{"KUNDEN.DBF", "TEMP.DBF"}}) {
        const std::string label = std::string(c.child) + " " + c.saved;
        Scenario s;
        bool set = false;
        std::vector<std::string> rows, child_rows;
        start_after_init(s, [&](App& app) {
            register_menu_actions(app);
            make_orders_and_customers(app, c.child);
            set = do_relatio(app, 6, 35, app.globals()._fnwin);
            if (!set) return;
            _newdatei(app, c.saved);
            xb::Workspace& ws = workspace(app);
            ws.close_all();
            for (const std::string file : {std::string(c.saved), std::string(c.child)}) {
                std::vector<std::string>& out = file == c.saved ? rows : child_rows;
                usenet(app, file, true);
                xb::WorkArea& t = ws.current();
                for (t.go_top(); !t.eof(); t.skip(1))
                    out.push_back(xb::alltrim(xb::str_default(t.get("KUNDNR"))) + "|" + xb::trim(t.get("NAME").text()));
                t.close();
            }
        });
        s.press(key::down);
        s.press(key::enter);
        s.press(key::enter);
        s.wait_exit();
        ASSERT_TRUE(set) << label;
        EXPECT_EQ(rows, (std::vector<std::string>{"1|Meier", "9|"})) << label;
        EXPECT_EQ(child_rows, (std::vector<std::string>{"1|Meier"})) << label;
        for (const auto& f : files(s)) EXPECT_EQ(f.rfind("TEMP1", 0), std::string::npos) << label << " " << f;
    }
}

// F1 without a help table makes an empty one through the structure table
// "temp.dbf": an open table TEMP.DBF stays whole.
TEST(ScratchNames, MakingTheHelpTableKeepsAnOpenTableNamedTEMP) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_own_kunden(a, "TEMP.DBF"); }, &app);
    s.press(key::f1);
    EXPECT_GE(s.row_of("Die Hilfe-Datei konnte nicht gefunden werden!"), 0) << s.dump();
    s.press(key::enter);
    expect_kunden_kept(s, *app.load(), "TEMP.DBF", "help");
    const std::vector<std::string> left = files(s);
    EXPECT_NE(std::find(left.begin(), left.end(), "HELP.DBF"), left.end()) << s.dump();
    for (const auto& f : left) EXPECT_EQ(f.rfind("TEMP1", 0), std::string::npos) << f;
}

// A table _TEMP1.DBF of the user's in the directory is listed by the
// chooser of "Öffnen" and opens.
TEST(ScratchNames, TheChooserListsAndOpensATableNamedTEMP1) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) {
        open_own_kunden(a, "_TEMP1.DBF");
        workspace(a).close_all();
        open_kunden(a);
    }, &app);
    s.press(key::enter);  // Datei > Öffnen
    ASSERT_GE(s.row_of("_TEMP1.DBF"), 0) << s.dump();
    s.press(key::down);  // after KUNDEN.DBF
    s.press(key::enter);
    EXPECT_NE(s.row_text(23).find("_TEMP1.DBF"), std::string::npos) << s.dump();
    expect_kunden_kept(s, *app.load(), "_TEMP1.DBF", "chooser");
}

// Struktur-Edit of _TEMP.DBF with a table _TEMP1.DBF of the user's beside
// it: the structure table takes a name neither has, and both stay whole.
TEST(ScratchNames, StructureChangeBesideATableNamedTEMP1KeepsBoth) {
    Scenario s;
    std::string after, beside;
    start_after_init(s, [&](App& app) {
        make_own_table(app, "_TEMP1.DBF");
        workspace(app).close_all();
        make_own_table(app, "_TEMP.DBF");
        stru_creat(app, false, 6, 13, app.globals()._fnwin);
        after = contents(app);
        workspace(app).close_all();
        usenet(app, "_TEMP1.DBF", true);
        beside = contents(app);
    });
    s.press(key::ins);
    enter_field(s, "ort", "c", "8");
    s.press(key::esc);
    s.type("j");
    s.wait_exit();
    EXPECT_EQ(after, "NAME10;NOTIZ10;ORT8;|Anna Maier|Notiz Anna Maier||Bernd|Notiz Bernd|");
    EXPECT_EQ(beside, "NAME10;NOTIZ10;|Anna Maier|Notiz Anna Maier|Bernd|Notiz Bernd");
    EXPECT_EQ(files(s), (std::vector<std::string>{"_TEMP.DBF", "_TEMP.DBT", "_TEMP1.DBF", "_TEMP1.DBT"}));
}

namespace {

// _TEMP.DBF and _TEMP1.DBF of the user's in the directory, closed.
void make_tables_lying_about(App& app) {
    for (const char* f : {"_TEMP.DBF", "_TEMP1.DBF"}) {
        make_own_table(app, f);
        workspace(app).close_all();
    }
}

void expect_tables_lying_about(Scenario& s, const std::string& label) {
    for (const char* f : {"_TEMP.DBF", "_TEMP1.DBF"}) EXPECT_EQ(records_on_disk(s, f), 2) << label << " " << f;
    const std::vector<std::string> left = files(s);
    for (const char* f : {"_TEMP.DBT", "_TEMP1.DBT"})
        EXPECT_NE(std::find(left.begin(), left.end(), f), left.end()) << label << " " << f;
    for (const auto& f : left) EXPECT_EQ(f.rfind("_TEMP2", 0), std::string::npos) << label << " " << f;
}

}  // namespace

// Tables _TEMP.DBF and _TEMP1.DBF merely lying in the directory: a search
// and a structure change of another table write their scratch tables
// elsewhere.
TEST(ScratchNames, TablesNamedLikeScratchTablesInTheDirectoryAreNotOverwritten) {
    {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) {
            make_tables_lying_about(a);
            open_kunden(a);
        }, &app);
        s.press(key::right);
        s.press(key::right);
        s.press('s');
        s.type("BETRAG > 400");
        s.press(key::enter);
        EXPECT_NE(s.row_text(18).find("Anzahl: 3"), std::string::npos) << s.dump();
        s.press(key::esc);
        expect_tables_lying_about(s, "search");
    }
    {
        Scenario s;
        std::string after;
        start_after_init(s, [&](App& app) {
            make_tables_lying_about(app);
            make_own_table(app, "KUNDEN.DBF");
            stru_creat(app, false, 6, 13, app.globals()._fnwin);
            after = contents(app);
        });
        s.press(key::ins);
        enter_field(s, "ort", "c", "8");
        s.press(key::esc);
        s.type("j");
        s.wait_exit();
        EXPECT_EQ(after, "NAME10;NOTIZ10;ORT8;|Anna Maier|Notiz Anna Maier||Bernd|Notiz Bernd|");
        expect_tables_lying_about(s, "structure");
    }
}

// The program's end erases its scratch files, not a table of the user's:
// a table "_temp" made with "Erstellen" is there after Alt-X, and the
// structure table of an edit cut short by a hang-up is gone.
TEST(ScratchNames, TheEndOfTheProgramErasesTheStructureTableButNotATableNamedTEMP) {
    {
        Scenario s;
        start_program(s);
        s.press('e');  // Datei > Erstellen
        s.press(key::ctrl_y);
        s.type("_temp");
        s.press(key::enter);
        enter_field(s, "name", "c", "20");
        s.press(key::esc);
        s.type("j");
        EXPECT_NE(s.row_text(23).find("_TEMP"), std::string::npos) << s.dump();
        s.press(key::alt_x);
        s.type("j");
        EXPECT_EQ(s.wait_exit(), 0);
        EXPECT_EQ(files(s), (std::vector<std::string>{"_TEMP.DBF"}));
    }
    {
        Scenario s;
        start_program(s);
        s.press('e');
        s.press(key::ctrl_y);
        s.type("neu");
        s.press(key::enter);
        ASSERT_NE(s.row_of("Struktur von NEU"), -1) << s.dump();
        ASSERT_EQ(files(s), (std::vector<std::string>{"_TEMP.DBF"}));
        s.hang_up();
        EXPECT_EQ(files(s), (std::vector<std::string>{}));
    }
}
