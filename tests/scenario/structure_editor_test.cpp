// The structure editor: a new table field by field, the type cell's keys,
// refused cells, and a change of the open table carried over.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "frame_support.h"
#include "runtime/db/workspace.h"
#include "app/engine.h"
#include "tables/structure_editor.h"
#include "tables/table_helpers.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// The file of that name in any case, as the program may have written it.
std::filesystem::path on_disk(Scenario& s, const std::string& file) {
    for (const auto& e : std::filesystem::directory_iterator(s.dir())) {
        std::string n = e.path().filename().string();
        for (auto& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (n == file) return e.path();
    }
    return s.dir() / file;
}

std::string structure_of(Scenario& s, const std::string& file) {
    std::string result;
    std::ifstream in(on_disk(s, file), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Field descriptors from byte 32 to the 0x0D terminator (formats.md).
    for (std::size_t off = 32; off + 32 <= bytes.size() && bytes[off] != 0x0D; off += 32) {
        std::string name(bytes.data() + off, 11);
        name = name.substr(0, name.find('\0'));
        result += name + " " + bytes[off + 11] + std::to_string(static_cast<unsigned char>(bytes[off + 16])) + "," +
                  std::to_string(static_cast<unsigned char>(bytes[off + 17])) + ";";
    }
    return result;
}

bool has_tone(const Scenario& s, double f, double d) {
    for (const auto& t : s.tones())
        if (t.frequency == f && t.duration == d) return true;
    return false;
}

// Name, then the entry sequence for one row.
void enter_field(Scenario& s, const std::string& name, const std::string& type, const std::string& len = "",
                 const std::string& dec = "") {
    s.type(name);
    s.press(key::enter);
    s.type(type);  // the letter is taken at once
    if (!len.empty()) {
        s.press(key::ctrl_y);
        s.type(len);
        s.press(key::enter);
    }
    if (!dec.empty()) {
        s.press(key::ctrl_y);
        s.type(dec);
        s.press(key::enter);
    }
}

TEST(StructureEditor, NewTableOfEveryTypeIsWrittenAsTheFormatSays) {
    Scenario s;
    bool open = false;
    std::string dateiname;
    start_after_init(s, [&](App& app) {
        stru_creat(app, true, 6, 13, app.globals()._fnwin);
        open = table_open(app);
        dateiname = app.globals().dateiname;
    });
    s.press(key::ctrl_y);
    s.type("neu");
    s.press(key::enter);
    EXPECT_EQ(s.column_of(7, "Struktur von NEU"), 15) << s.dump();
    EXPECT_NE(s.row_of("Mit der <ESC>-Taste beenden Sie die Festlegung der Felder!"), -1);
    enter_field(s, "name", "c", "20");
    enter_field(s, "betrag", "n", "8", "2");
    enter_field(s, "datum", "d");
    enter_field(s, "aktiv", "l");
    enter_field(s, "notiz", "m");
    // The name cell of a sixth row is open: Esc removes the row and asks.
    s.press(key::esc);
    EXPECT_NE(s.row_of("Soll die angegebene Struktur abgespeichert werden?"), -1) << s.dump();
    s.type("j");
    s.wait_exit();
    EXPECT_TRUE(open);
    EXPECT_EQ(dateiname, "neu");
    EXPECT_EQ(structure_of(s, "NEU.DBF"), "NAME C20,0;BETRAG N8,2;DATUM D8,0;AKTIV L1,0;NOTIZ M10,0;");
    std::ifstream in(on_disk(s, "NEU.DBF"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 32u + 5 * 32 + 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x83);  // dBase III with memo
    EXPECT_EQ(bytes[4] | bytes[5] | bytes[6] | bytes[7], 0);  // no records
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8), 32 + 5 * 32 + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8),
              1 + 20 + 8 + 8 + 1 + 10);
    EXPECT_TRUE(std::filesystem::exists(on_disk(s, "NEU.DBT")));
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_temp.dbf"));
}

TEST(StructureEditor, SpaceCyclesTheTypeAndDecimalsMustStayBelowTheLength) {
    Scenario s;
    start_after_init(s, [&](App& app) { stru_creat(app, true, 6, 13, app.globals()._fnwin); });
    s.press(key::ctrl_y);
    s.type("zahl");
    s.press(key::enter);
    s.type("wert");
    s.press(key::enter);
    const int row = 10;
    for (const char* want : {"N", "D", "L", "M", "C", "N"}) {
        s.press(key::space);
        EXPECT_NE(s.row_text(row).find(std::string("│ ") + want), std::string::npos) << want << "\n" << s.dump();
    }
    s.press(key::enter);  // N: the length cell opens
    s.press(key::ctrl_y);
    s.type("8");
    s.press(key::enter);
    s.pause_timed_waits(true);
    s.press(key::ctrl_y);
    s.type("7");
    s.press(key::enter);  // 7 decimals of 8 are refused
    EXPECT_NE(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << s.dump();
    s.release_timed_wait();
    s.pause_timed_waits(false);
    s.press(key::home);
    for (int i = 0; i < 3; ++i) s.press(key::del);
    s.type("6");
    s.press(key::enter);
    s.press(key::esc);  // the next row's name cell
    s.type("j");
    s.wait_exit();
    EXPECT_EQ(structure_of(s, "ZAHL.DBF"), "WERT N8,6;");
}

TEST(StructureEditor, BadNamesAreRefused) {
    for (const char* bad : {"1ABC", "A B", "_ABC", "\xc3\x84RGER"}) {
        Scenario s;
        start_after_init(s, [&](App& app) { stru_creat(app, true, 6, 13, app.globals()._fnwin); });
        s.press(key::ctrl_y);
        s.type("t");
        s.press(key::enter);
        s.pause_timed_waits(true);
        s.type(bad);
        s.press(key::enter);
        EXPECT_NE(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << bad << "\n" << s.dump();
        s.release_timed_wait();
        s.pause_timed_waits(false);
        s.press(key::esc);  // the name cell, its row empty: removed, then the question is skipped
        s.wait_exit();
        EXPECT_FALSE(std::filesystem::exists(s.dir() / "T.DBF")) << bad;
    }
}

TEST(StructureEditor, EscWithNoFieldCreatesNothing) {
    Scenario s;
    bool open = true;
    start_after_init(s, [&](App& app) {
        stru_creat(app, true, 6, 13, app.globals()._fnwin);
        open = table_open(app);
    });
    s.press(key::ctrl_y);
    s.type("leer");
    s.press(key::enter);
    s.press(key::esc);
    s.wait_exit();
    EXPECT_FALSE(open);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LEER.DBF"));
}

// A changed table: names and types of existing rows are fixed, a row added
// with Ins gets its own; saving rebuilds the table with its records.
TEST(StructureEditor, ChangeOfTheOpenTableCarriesTheRecordsOver) {
    Scenario s;
    std::vector<std::string> after;
    start_after_init(s, [&](App& app) {
        xb::Workspace& ws = workspace(app);
        ws.create_table("ALT.DBF", {{"NAME", 'C', 10, 0, 0}, {"ORT", 'C', 8, 0, 0}});
        ws.use("ALT.DBF");
        for (const char* n : {"Anna Maier", "Bernd"}) {
            ws.current().append_blank();
            ws.current().put("NAME", xb::Value::chr(n));
            ws.current().put("ORT", xb::Value::chr("Wien"));
        }
        ws.current().close();
        usenet(app, "ALT.DBF", true);
        app.globals().dateiname = "ALT.DBF";
        stru_creat(app, false, 6, 13, app.globals()._fnwin);
        xb::WorkArea& a = ws.current();
        for (int i = 0; i < a.field_count(); ++i) after.push_back(a.field(i).name + std::to_string(a.field(i).length));
        for (a.go_top(); !a.eof(); a.skip(1)) after.push_back(a.get(0).text() + "|" + a.get(2).text());
    });
    // The first cell Enter opened is the name of an existing row: not editable.
    EXPECT_NE(s.row_of("Struktur von ALT.DBF"), -1) << s.dump();
    s.press(key::right);
    s.press(key::right);
    s.press(key::enter);  // NAME's length opens
    s.press(key::ctrl_y);
    s.type("4");
    s.press(key::enter);
    s.press(key::ins);  // a new row: name, type and length
    enter_field(s, "plz", "c", "5");
    s.press(key::esc);
    EXPECT_NE(s.row_of("Soll die angegebene Struktur abgespeichert werden?"), -1) << s.dump();
    s.type("j");
    s.wait_exit();
    EXPECT_EQ(after, (std::vector<std::string>{"NAME4", "ORT8", "PLZ5", "Anna|     ", "Bern|     "}));
    EXPECT_TRUE(has_tone(s, 800, 1));
}

}  // namespace

namespace {

TEST(StructureEditor, DoubledNameIsRefusedDelRemovesARowAndTheCloseBoxAsks) {
    Scenario s;
    s.set_mouse(true);
    start_after_init(s, [&](App& app) { stru_creat(app, true, 6, 13, app.globals()._fnwin); });
    s.press(key::ctrl_y);
    s.type("zwei");
    s.press(key::enter);
    enter_field(s, "eins", "l");
    enter_field(s, "zwei", "d");
    s.pause_timed_waits(true);
    s.type("eins");
    s.press(key::enter);
    EXPECT_NE(s.row_of("Dieser Feldname ist schon vorhanden!"), -1) << s.dump();
    s.release_timed_wait();
    s.pause_timed_waits(false);
    s.press(key::home);
    s.press(key::ctrl_y);
    s.type("drei");
    s.press(key::enter);
    s.type("n");
    s.press(key::ctrl_y);
    s.type("5");
    s.press(key::enter);
    s.press(key::enter);  // 0 decimals: the fourth row's name opens
    s.press(key::esc);    // removed; the end question
    s.type("a");          // go on editing
    s.press(key::down);   // to ZWEI
    s.press(key::del);
    EXPECT_NE(s.row_of("Wollen Sie den aktuellen Feldnamen wirklich löschen?"), -1) << s.dump();
    s.type("j");
    s.click(6, 13);  // the close box: the end question
    EXPECT_NE(s.row_of("Soll die angegebene Struktur abgespeichert werden?"), -1) << s.dump();
    s.type("j");
    s.wait_exit();
    EXPECT_EQ(structure_of(s, "ZWEI.DBF"), "EINS L1,0;DREI N5,0;");
}

}  // namespace
