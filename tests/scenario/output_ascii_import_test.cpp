// The ASCII import: the marks and their rules, tabs, short lines, the 31st
// F6, Esc in a field form, and an export read back by the import.
#include <gtest/gtest.h>

#include <functional>

#include "frame_support.h"
#include "output/ascii_export.h"
#include "output_support.h"
#include "output/ascii_import.h"
#include "output/ascii_import_rules.h"
#include "runtime/db/workspace.h"
#include "app/engine.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

TEST(AsciiImportRules, TabsExpandToTheEditorsStops) {
    EXPECT_EQ(expand_tabs("a\tb"), "a    b");
    EXPECT_EQ(expand_tabs("abcde\tf"), "abcde     f");
    EXPECT_EQ(expand_tabs("ab\r\n\tx\ty"), "ab\r\n     x    y");
    EXPECT_EQ(expand_tabs("plain"), "plain");
    EXPECT_TRUE(has_tab("a\tb"));
    EXPECT_FALSE(has_tab("ab"));
    EXPECT_FALSE(is_text(std::string("ab\0c", 4)));
    EXPECT_TRUE(is_text("abc\r\n"));
}

TEST(AsciiImportRules, ShownTextAndSizes) {
    EXPECT_FALSE(import_shows_part(15000, 600));
    EXPECT_TRUE(import_shows_part(15001, 600));
    EXPECT_EQ(import_shown_text("abc", false), "abc");
    const std::string part = import_shown_text("abc", true);
    EXPECT_EQ(part.size(), 5000u);
    EXPECT_EQ(part.substr(0, 4), "abc ");
    EXPECT_EQ(import_shown_text(std::string(6000, 'x'), true), std::string(5000, 'x'));
}

TEST(AsciiImportRules, MarksDiscardsAndLimits) {
    MarkState m;
    EXPECT_FALSE(m.begin(0));  // cursor at the field's start
    EXPECT_EQ(bad_mark_line(m._erstpos, 0), "Feldanfang: 1    Feldende: 1");
    EXPECT_EQ(m._i3, 0);
    ASSERT_TRUE(m.begin(8));
    EXPECT_EQ(m.fields[0].length, 8);
    EXPECT_EQ(field_columns_text(m._erstpos, m._zweitpos), " [Sp. 0-7]");
    m.accept(8);
    EXPECT_EQ(m._erstpos, 8);
    ASSERT_TRUE(m.begin(12));
    m.accept(12);
    ASSERT_TRUE(m.begin(20));  // third field, then Esc
    EXPECT_EQ(m.fields[2].length, 8);
    m.discard();
    EXPECT_EQ(m._i3, 2);
    EXPECT_EQ(m._erstpos, 12);
    EXPECT_EQ(m.fields[2].length, 10);
    ASSERT_TRUE(m.begin(15));
    EXPECT_EQ(m.fields[2].length, 3);
    m.accept(15);
    for (int c = 16; !m.full(); ++c) {
        ASSERT_TRUE(m.begin(c));
        m.accept(c);
    }
    EXPECT_EQ(m._i3, 30);
    EXPECT_FALSE(m.begin(200));  // the 31st mark
    EXPECT_EQ(m._i3, 30);
    EXPECT_EQ(m.defined().size(), 30u);

    EXPECT_EQ(max_field_length('N'), 19);
    EXPECT_EQ(max_field_length('C'), 254);
    EXPECT_TRUE(decimals_fit('N', 0, 2));
    EXPECT_FALSE(decimals_fit('N', 1, 2));
    EXPECT_FALSE(decimals_fit('N', -1, 5));
    EXPECT_FALSE(decimals_fit('N', 0, 1));  // a number of one digit cannot be completed
    EXPECT_TRUE(decimals_fit('C', 0, 1));
    std::vector<ImportField> big(16);
    for (auto& f : big) f.length = 250;
    EXPECT_FALSE(record_fits(big));  // 4001 bytes with the delete flag
    big.pop_back();
    EXPECT_TRUE(record_fits(big));

    for (const char* own : {"_temp", "_TEMP.DBF", " _Temp "}) EXPECT_EQ(structure_table_for(own), "_temp1.dbf") << own;
    for (const char* other : {"neu", "_temp1", "_TEMP.TXT"}) EXPECT_EQ(structure_table_for(other), "_temp.dbf") << other;
}

TEST(AsciiImportRules, RulerArrows) {
    const struct {
        int column, f6pos, right_arrow, left_arrow;
    } cases[] = {
        {0, 0, -1, 5},   {1, 0, -1, 5},   {8, 0, 5, 12},   {20, 8, 13, 24},
        {80, 70, 63, 73}, {200, 10, 5, 73},
    };
    for (const auto& c : cases) {
        const RulerArrows a = ruler_arrows(4, 75, c.column, c.f6pos);
        EXPECT_EQ(a.right_arrow, c.right_arrow) << c.column;
        EXPECT_EQ(a.left_arrow, c.left_arrow) << c.column;
    }
}

struct Imported {
    bool result = false;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    std::string dateiname;  // the current table's name after the import
    bool hints_left = false;  // a function-key hint of the import still shown
};

// The import with PROZ4_4's arguments (file "" asks for one); with
// kunden_open, KUNDEN.DBF is the current table before.
// lying: tables (one field NAME C10) made after the start-up, closed.
void run_import(Scenario& s, const std::string& file, Imported& out, bool kunden_open = false,
                std::vector<std::string> lying = {}) {
    start_after_init(s, [&out, file, kunden_open, lying](App& app) {
        for (const auto& t : lying) workspace(app).create_table(t, {{"NAME", 'C', 10, 0, 0}});
        if (kunden_open) make_kunden(app);
        out.result = ascii_impo(app, app.globals()._fnwin, 8, 4, 20, 75, 8, 50, file, "GR+/B", 8, 49);
        out.dateiname = app.globals().dateiname;
        for (int i = 1; i <= 8; ++i) {
            const std::string& k = app.globals()._fktkeys[i];
            out.hints_left = out.hints_left || k.find("Markieren") != std::string::npos ||
                             k.find("chstes Fenster") != std::string::npos;
        }
        xb::WorkArea& area = workspace(app).current();
        if (!area.used()) return;
        for (int i = 0; i < area.field_count(); ++i) out.names.push_back(area.field(i).name);
        for (std::uint32_t r = 1; r <= area.lastrec(); ++r) {
            area.go_to(r);
            std::vector<std::string> row;
            for (int i = 0; i < area.field_count(); ++i) {
                const xb::Value v = area.get(i);
                row.push_back(area.field(i).type == 'N' ? std::to_string(static_cast<long>(v.number_value()))
                                                        : v.text());
            }
            out.rows.push_back(row);
        }
    });
}

void right(Scenario& s, int n) {
    for (int i = 0; i < n; ++i) s.press(key::right);
}

// Defines a field in the open form.
void field(Scenario& s, const std::string& name, const std::string& type) {
    s.type(name);
    s.press(key::enter);
    s.type(type);
    s.press(key::enter);
    if (type != "C") s.press(key::enter);
}

void take_as(Scenario& s, const std::string& table) {
    s.press(key::alt_w);
    EXPECT_NE(s.row_of("Sollen die Daten in den markierten Feldern übernommen werden?"), -1) << s.dump();
    s.type("e");
    s.press(key::ctrl_y);
    s.type(table);
    s.press(key::enter);
}

TEST(AsciiImport, TabsAndShortLines) {
    Scenario s;
    // "AB\t12": the tab reaches column 5, so the number stands in 5..6.
    s.write_file("DATEN.TXT", "AB\t12\r\nCDEFG77\r\nXY");
    Imported out;
    run_import(s, "DATEN.TXT", out);
    EXPECT_NE(s.row_of("Die Markierung der Feldlänge erfolgt mit der F6-Taste; weiter mit ALT-W"), -1) << s.dump();
    right(s, 5);
    s.press(key::f6);
    EXPECT_NE(s.row_of("[1. Feld]"), -1) << s.dump();
    EXPECT_NE(s.row_of("[Sp. 0-4]"), -1) << s.dump();
    field(s, "text", "C");
    right(s, 2);
    s.press(key::f6);
    field(s, "zahl", "N");
    take_as(s, "neu");
    s.wait_exit();
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.names, (std::vector<std::string>{"TEXT", "ZAHL"}));
    ASSERT_EQ(out.rows.size(), 3u);
    EXPECT_EQ(out.rows[0][0], "AB   ");
    EXPECT_EQ(out.rows[0][1], "12");
    EXPECT_EQ(out.rows[1][0], "CDEFG");
    EXPECT_EQ(out.rows[1][1], "77");
    EXPECT_EQ(out.rows[2][0], "XY   ");  // the short line leaves the number empty
    EXPECT_EQ(out.rows[2][1], "0");
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_import.$$$"));
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_temp.dbf"));
}

// "_temp" is the name of the import's own structure table too: the new
// table of that name still gets every line.
TEST(AsciiImport, ATableNamedLikeTheScratchTableIsFilled) {
    Scenario s;
    s.write_file("DATEN.TXT", "AB12\r\nCD34");
    Imported out;
    run_import(s, "DATEN.TXT", out);
    right(s, 2);
    s.press(key::f6);
    field(s, "text", "C");
    right(s, 2);
    s.press(key::f6);
    field(s, "zahl", "N");
    take_as(s, "_temp");
    s.wait_exit();
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.names, (std::vector<std::string>{"TEXT", "ZAHL"}));
    ASSERT_EQ(out.rows.size(), 2u);
    EXPECT_EQ(out.rows[1][0], "CD");
    EXPECT_EQ(out.rows[1][1], "34");
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_temp1.dbf"));
}

// A table of the user's named like the structure table, lying in the
// directory: the import's structure table takes another name.
TEST(AsciiImport, ATableNamedLikeTheScratchTableInTheDirectoryStays) {
    struct Case {
        const char* table;
        const char* lying;
    };
    for (const Case& c : {Case{"neu", "_TEMP.DBF"}, Case{"_temp", "_TEMP1.DBF"}}) {
        Scenario s;
        s.write_file("DATEN.TXT", "AB12\r\nCD34");
        Imported out;
        run_import(s, "DATEN.TXT", out, false, {c.lying});
        right(s, 2);
        s.press(key::f6);
        field(s, "text", "C");
        take_as(s, c.table);
        s.wait_exit();
        EXPECT_TRUE(out.result) << c.table;
        ASSERT_EQ(out.rows.size(), 2u) << c.table;
        EXPECT_EQ(out.rows[1][0], "CD") << c.table;
        EXPECT_TRUE(std::filesystem::exists(s.dir() / c.lying)) << c.table;
    }
}

TEST(AsciiImport, EscInTheThirdFormAndTheThirtyFirstMark) {
    Scenario s;
    s.write_file("BREIT.TXT", std::string(40, '1') + "\r\n" + std::string(40, '2'));
    Imported out;
    run_import(s, "BREIT.TXT", out);
    s.press(key::f6);  // column 0: refused
    EXPECT_NE(s.row_of("Die markierte Feldlänge kann nicht korrekt sein:"), -1) << s.dump();
    EXPECT_NE(s.row_of("Feldanfang: 1    Feldende: 1"), -1) << s.dump();
    s.press(key::enter);
    right(s, 1);
    s.press(key::f6);
    field(s, "A", "C");
    right(s, 1);
    s.press(key::f6);
    field(s, "B", "C");
    right(s, 3);
    s.press(key::f6);
    EXPECT_NE(s.row_of("[3. Feld]"), -1) << s.dump();
    s.press(key::esc);
    EXPECT_NE(s.row_of("[2. Feld]"), -1) << s.dump();
    EXPECT_EQ(s.row_of("[3. Feld]"), -1) << s.dump();
    s.press(key::f6);  // measured from the end of field 2: length 3
    EXPECT_NE(s.row_of("[Sp. 2-4]"), -1) << s.dump();
    field(s, "C", "C");
    for (int i = 4; i <= 30; ++i) {
        right(s, 1);
        s.press(key::f6);
        field(s, "F" + std::to_string(i), "C");
    }
    EXPECT_NE(s.row_of("[30. Feld]"), -1) << s.dump();
    right(s, 1);
    s.press(key::f6);  // the 31st: nothing happens
    EXPECT_EQ(s.row_of("Feldname:"), -1) << s.dump();
    take_as(s, "breit");
    s.wait_exit();
    ASSERT_EQ(out.names.size(), 30u);
    EXPECT_EQ(out.names[2], "C");
    ASSERT_EQ(out.rows.size(), 2u);
    EXPECT_EQ(out.rows[0][2], "111");
    EXPECT_EQ(out.rows[1][29], "2");
}

TEST(AsciiImport, MissingAndBinaryFilesAreRefused) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {{"FEHLT.TXT", "Die angegebene Textdatei existiert nicht!"},
                 {"BINAER.TXT", "Die angegebene Datei ist keine Textdatei!"},
                 {"SPAET.TXT", "Die angegebene Datei ist keine Textdatei!"}};
    for (const auto& c : cases) {
        Scenario s;
        s.write_file("BINAER.TXT", std::string("AB\0CD", 5));
        // A NUL byte far behind what the editor would show.
        s.write_file("SPAET.TXT", std::string(3u << 20, 'x') + std::string(1, '\0'));
        Imported out;
        run_import(s, c.file, out);
        EXPECT_NE(s.row_of(c.message), -1) << s.dump();
        s.press(key::enter);
        s.wait_exit();
        EXPECT_FALSE(out.result);
    }
}

TEST(AsciiImport, EscWithJaImportsNothing) {
    Scenario s;
    s.write_file("DATEN.TXT", "AB12\r\n");
    Imported out;
    run_import(s, "DATEN.TXT", out);
    s.press(key::esc);
    EXPECT_NE(s.row_of("und den ASCII-Import damit beenden?"), -1) << s.dump();
    s.type("j");
    s.wait_exit();
    EXPECT_TRUE(out.result);
    EXPECT_TRUE(out.names.empty());
}

// One byte over 15000: only the first 5000 bytes are shown, yet every line
// is imported; a number column wider than 19 is refused in the form.
TEST(AsciiImport, LargeFileShowsPartAndImportsAll) {
    Scenario s;
    const std::string digits = "1234567890123456789012345";
    std::string text;
    for (int i = 0; i < 555; ++i) text += digits + "\r\n";  // 27 bytes a line
    text += std::string(16, 'X');
    ASSERT_EQ(text.size(), 15001u);
    s.write_file("GROSS.TXT", text);
    Imported out;
    run_import(s, "GROSS.TXT", out);
    EXPECT_NE(s.row_of("5000 Byte im Texteditor angezeigt!"), -1) << s.dump();
    s.press(key::enter);
    right(s, 25);
    s.press(key::f6);
    s.type("wert");
    s.press(key::enter);
    s.type("N");
    s.press(key::enter);  // 25 digits: too wide for a number
    EXPECT_NE(s.row_of("Die markierte Feldlänge ist für diesen Feldtyp zu groß!"), -1) << s.dump();
    s.press(key::enter);
    s.press(key::ctrl_y);  // insert mode is on: empty the field first
    s.type("C");
    s.press(key::enter);
    take_as(s, "gross");
    s.wait_exit();
    ASSERT_EQ(out.names, std::vector<std::string>{"WERT"});
    ASSERT_EQ(out.rows.size(), 556u);
    EXPECT_EQ(out.rows[554][0], digits);
    EXPECT_EQ(out.rows[555][0], std::string(16, 'X') + std::string(9, ' '));
}

// Clicks the text where it stands on the screen (a button's caption).
void click_on(Scenario& s, const std::string& text, int button = xb::mouse_button::left) {
    const int row = s.row_of(text);
    ASSERT_NE(row, -1) << text << "\n" << s.dump();
    s.click(row, s.column_of(row, text), button);
}

const std::string kTwoFields = "AB12\r\nCD34\r\n";
const std::vector<std::vector<std::string>> kTwoRows = {{"AB", "12"}, {"CD", "34"}};

// The file chooser: the mask's default, then DATEN.TXT, the second file.
TEST(AsciiImport, ChooserPicksTheFileThatIsImported) {
    Scenario s;
    s.write_file("ANDERE.TXT", "zz\r\n");
    s.write_file("DATEN.TXT", kTwoFields);
    Imported out;
    run_import(s, "", out);
    EXPECT_NE(s.row_of("Dateimaske:  *.TXT"), -1) << s.dump();
    s.press(key::enter);
    EXPECT_EQ(s.column_of(9, "ANDERE.TXT"), 52) << s.dump();  // the chooser at row 8, column 50
    EXPECT_EQ(s.column_of(10, "DATEN.TXT"), 52);
    s.press(key::down);
    s.press(key::enter);
    EXPECT_EQ(s.column_of(8, "DATEN.TXT"), 7) << s.dump();  // the editor's title
    EXPECT_EQ(s.column_of(9, "AB12"), 5);
    right(s, 2);
    s.press(key::f6);
    field(s, "text", "C");
    right(s, 2);
    s.press(key::f6);
    field(s, "zahl", "N");
    take_as(s, "neu");
    s.wait_exit();
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.names, (std::vector<std::string>{"TEXT", "ZAHL"}));
    EXPECT_EQ(out.rows, kTwoRows);
    EXPECT_FALSE(out.hints_left);
}

// Esc in the mask dialog or in the chooser, or a mask no file matches:
// false, and no editor.
TEST(AsciiImport, NoFilePickedReturnsFalse) {
    const struct {
        const char* name;
        std::function<void(Scenario&)> keys;
    } cases[] = {
        {"Esc in the mask", [](Scenario& s) { s.press(key::esc); }},
        {"Esc in the chooser",
         [](Scenario& s) {
             s.press(key::enter);
             EXPECT_NE(s.row_of("DATEN.TXT"), -1) << s.dump();
             s.press(key::esc);
         }},
        {"no file matches",
         [](Scenario& s) {
             s.press(key::ctrl_y);
             s.type("*.XYZ");
             s.press(key::enter);
             for (int i = 0; i < 3 && !s.finished(); ++i) s.press(key::enter);  // a message, if any
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.write_file("DATEN.TXT", kTwoFields);
        Imported out;
        out.result = true;
        run_import(s, "", out);
        c.keys(s);
        EXPECT_EQ(s.row_of("Die Markierung der Feldlänge"), -1) << s.dump();
        s.wait_exit();
        EXPECT_FALSE(out.result);
        EXPECT_TRUE(out.names.empty());
    }
}

// Every answer of the Alt-W question, with KUNDEN.DBF open before: only
// "Übernehmen" with a name builds the table; "Beenden" and a declined name
// end the editor with KUNDEN.DBF still current; "Abbrechen" and Esc go on
// editing with the marks kept.
TEST(AsciiImport, AnswersOfTheTakeQuestion) {
    const struct {
        const char* name;
        std::function<void(Scenario&)> answer;
        bool imported;
    } cases[] = {
        {"E and a name", [](Scenario& s) { take_as(s, "neu"); }, true},
        {"B",
         [](Scenario& s) {
             s.press(key::alt_w);
             s.type("b");
         },
         false},
        {"E and Esc at the name",
         [](Scenario& s) {
             s.press(key::alt_w);
             s.type("e");
             EXPECT_EQ(s.row_of("Sollen die Daten"), -1) << s.dump();
             s.press(key::esc);
         },
         false},
        {"A, then the second field and E",
         [](Scenario& s) {
             s.press(key::alt_w);
             s.type("a");
             EXPECT_EQ(s.row_of("Sollen die Daten"), -1) << s.dump();
             EXPECT_NE(s.row_of("[1. Feld]"), -1) << s.dump();
             right(s, 2);
             s.press(key::f6);
             EXPECT_NE(s.row_of("[Sp. 2-3]"), -1) << s.dump();
             field(s, "zahl", "N");
             take_as(s, "neu");
         },
         true},
        {"Esc, then the second field and E",
         [](Scenario& s) {
             s.press(key::alt_w);
             s.press(key::esc);
             EXPECT_EQ(s.row_of("Sollen die Daten"), -1) << s.dump();
             right(s, 2);
             s.press(key::f6);
             field(s, "zahl", "N");
             take_as(s, "neu");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.write_file("DATEN.TXT", kTwoFields);
        Imported out;
        run_import(s, "DATEN.TXT", out, true);
        right(s, 2);
        s.press(key::f6);
        field(s, "text", "C");
        c.answer(s);
        s.wait_exit();
        EXPECT_TRUE(out.result);
        EXPECT_FALSE(out.hints_left);
        EXPECT_EQ(std::filesystem::exists(s.dir() / "neu.DBF"), c.imported);
        if (c.imported) {
            EXPECT_EQ(out.dateiname, "neu");  // as typed, and so the file: neu.DBF
            EXPECT_EQ(out.rows.size(), 2u);
            EXPECT_EQ(out.rows[1][0], "CD");
        } else {
            EXPECT_EQ(out.dateiname, "KUNDEN.DBF");
            ASSERT_FALSE(out.names.empty());
            EXPECT_EQ(out.names[0], "NAME");  // KUNDEN.DBF still the current table
        }
    }
}

// A field form left through its close box forgets the field; the Alt-W
// question and the Esc question take clicks on their buttons; a click on
// the editor's top-left corner acts as Esc.
TEST(AsciiImport, MouseClicks) {
    const struct {
        const char* name;
        std::function<void(Scenario&)> end;
        bool imported;
    } cases[] = {
        {"Abbrechen, then Übernehmen",
         [](Scenario& s) {
             s.press(key::alt_w);
             click_on(s, "Abbrechen");
             EXPECT_EQ(s.row_of("Sollen die Daten"), -1) << s.dump();
             s.press(key::alt_w);
             click_on(s, "Übernehmen");
             s.press(key::ctrl_y);
             s.type("neu");
             s.press(key::enter);
         },
         true},
        {"Beenden",
         [](Scenario& s) {
             s.press(key::alt_w);
             click_on(s, "Beenden");
         },
         false},
        {"the corner, Abbrechen, the corner, Ja",
         [](Scenario& s) {
             s.click(8, 4);
             EXPECT_NE(s.row_of("und den ASCII-Import damit beenden?"), -1) << s.dump();
             click_on(s, "Abbrechen");
             EXPECT_EQ(s.row_of("und den ASCII-Import damit beenden?"), -1) << s.dump();
             s.click(8, 4);
             click_on(s, " Ja ");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.set_mouse(true);
        s.write_file("ANDERE.TXT", "zz\r\n");
        s.write_file("DATEN.TXT", kTwoFields);
        Imported out;
        run_import(s, "", out);
        s.press(key::enter);
        s.click(10, 55);  // DATEN.TXT in the chooser
        s.press(key::enter);
        EXPECT_EQ(s.column_of(8, "DATEN.TXT"), 7) << s.dump();
        right(s, 2);
        s.press(key::f6);
        s.click(8, 49);  // the form's close box
        EXPECT_EQ(s.row_of("Feldname:"), -1) << s.dump();
        EXPECT_EQ(s.row_of("[1. Feld]"), -1) << s.dump();
        s.press(key::f6);
        EXPECT_NE(s.row_of("[Sp. 0-1]"), -1) << s.dump();  // measured from the start again
        field(s, "text", "C");
        c.end(s);
        s.wait_exit();
        EXPECT_TRUE(out.result);
        EXPECT_EQ(std::filesystem::exists(s.dir() / "neu.DBF"), c.imported);
        if (c.imported) EXPECT_EQ(out.rows, (std::vector<std::vector<std::string>>{{"AB"}, {"CD"}}));
    }
}

// A tab far into a large file (past the first megabyte read) is still
// expanded, as in the editor.
TEST(AsciiImport, ATabFarIntoTheFileIsExpanded) {
    Scenario s;
    std::string text;
    for (int i = 0; i < 110000; ++i) text += "abcdefgh\r\n";
    text += "\tX";
    s.write_file("LANG.TXT", text);
    std::vector<std::string> last;
    std::uint32_t count = 0;
    start_after_init(s, [&](App& app) {
        xb::Workspace& ws = workspace(app);
        ws.create_table("LANG.DBF", {{"TEXT", 'C', 8, 0, 0}});
        usenet(app, "LANG.DBF", true);
        append_text_file(app, "LANG.TXT");
        xb::WorkArea& area = ws.current();
        count = area.lastrec();
        for (std::uint32_t r : {1u, count}) {
            area.go_to(r);
            last.push_back(area.get(0).text());
        }
    });
    s.wait_exit();
    EXPECT_EQ(count, 110001u);
    EXPECT_EQ(last, (std::vector<std::string>{"abcdefgh", "     X  "}));
}

// A number too wide for its field (12345 with two decimals in five
// columns) goes the runtime's error way, and the table begun for the
// import is not left behind half filled.
TEST(AsciiImport, ALineTheTableCannotTakeLeavesNoTable) {
    Scenario s;
    s.write_file("DATEN.TXT", "  123\r\n12345\r\n");
    start_program(s);
    for (int i = 0; i < 3; ++i) s.press(key::right);  // Drucken/ASCII
    s.press(key::up);                                 // Daten-Import (ASCII)
    s.press(key::enter);
    s.press(key::enter);  // *.TXT
    s.press(key::enter);  // DATEN.TXT
    ASSERT_NE(s.row_of("Die Markierung der Feldlänge"), -1) << s.dump();
    right(s, 5);
    s.press(key::f6);
    s.type("zahl");
    s.press(key::enter);
    s.type("N");
    s.press(key::enter);
    s.type("2");
    s.press(key::enter);
    take_as(s, "neu");
    EXPECT_NE(s.row_of("'DATA WIDTH ERROR (ZAHL)'"), -1) << s.dump();
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "neu.DBF"));
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_temp.dbf"));
    s.press(key::enter);
    EXPECT_NE(s.row_of("Keine Tabelle geöffnet"), -1) << s.dump();
    s.press(key::alt_x);
    s.type("j");
    EXPECT_EQ(s.wait_exit(), 0);
}

// Name and amount exported, then imported back: the same values.
TEST(AsciiImport, ExportReadBackGivesTheSameValues) {
    Scenario s;
    Imported out;
    start_after_init(s, [&out](App& app) {
        make_kunden(app);
        ascii_expo(app, app.globals()._fnwin, 6, 19);
        out.result = ascii_impo(app, app.globals()._fnwin, 8, 4, 20, 75, 8, 50, "EXPORT.TXT", "GR+/B", 8, 49);
        xb::WorkArea& area = workspace(app).current();
        for (std::uint32_t r = 1; r <= area.lastrec(); ++r) {
            area.go_to(r);
            out.rows.push_back({area.get("NAME").text(), std::to_string(area.get("BETRAG").number_value())});
        }
    });
    pick(s, {1, 2}, 5);
    fill(s, {"#"});
    right(s, 10);
    s.press(key::f6);
    field(s, "name", "C");
    right(s, 9);
    s.press(key::f6);
    s.type("betrag");
    s.press(key::enter);
    s.type("N");
    s.press(key::enter);
    s.type("2");
    s.press(key::enter);
    take_as(s, "zurueck");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(out.result);
    const std::vector<std::vector<std::string>> expected = {
        {"Meier     ", std::to_string(12.5)}, {"Huber     ", std::to_string(-3.25)}, {"Bauer     ", std::to_string(100.0)}};
    EXPECT_EQ(out.rows, expected);
}

}  // namespace
