// Tables in other code pages as the user meets them: the browser shows and
// searches their umlauts, the structure view names the code page, and an
// unknown code page byte is reported once in the status row.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frame_support.h"
#include "app/engine.h"
#include "shell/environment.h"
#include "tables/structure_view.h"
#include "tables/table_helpers.h"
#include "ui/status.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// Reads in binary mode, so that bytes above 0x7F and line ends arrive as they stand on disk. A
// file that cannot be opened yields an empty string, so the tests that patch byte 29 depend on the
// fixture being there.
std::string fixture_bytes(const std::string& name) {
    std::ifstream in(std::string(KARTEO_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(CodePageBrowse, ACp1252TableShowsAndFindsItsUmlautsAndIsLeftAsItWas) {
    Scenario s({"CP1252.DBF", "CP1252.DBT"});
    // Taken before the program opens the table. The comparison at the end then covers opening,
    // browsing, searching and closing together.
    const std::string before = s.read_file("CP1252.DBF");
    start_program(s);
    s.press(key::enter);  // Öffnen
    s.press(key::enter);  // CP1252.DBF
    s.press(key::right);  // Bearbeiten
    s.press(key::enter);  // Browsemodus
    // An ASSERT, because the later keys mean something else when the browser is not open.
    ASSERT_EQ(s.column_of(6, "DATEI: CP1252.DBF"), 5) << s.dump();
    EXPECT_NE(s.row_of("Müller"), -1) << s.dump();
    EXPECT_NE(s.row_of("Öztürk"), -1);
    EXPECT_NE(s.row_of("Gießen"), -1);
    EXPECT_NE(s.row_of("Besançon"), -1);
    // The capital S starts the search in the browser. The lower-case s further down goes to the
    // menu, after Esc has left the browser.
    s.type("S");
    s.type("Äb");
    s.press(key::enter);
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 4◄"), 6) << s.dump();
    s.press(key::esc);
    EXPECT_FALSE(s.finished());
    s.type("s");  // Schließen
    s.press(key::enter);
    EXPECT_EQ(s.read_file("CP1252.DBF"), before);
}

TEST(CodePageStructure, TheFrameNamesTheTablesCodePage) {
    struct Case {
        const char* file;
        const char* shown;
    };
    for (const Case& c : {Case{"CP1252.DBF", " CP1252 "}, Case{"CP850.DBF", " CP850 "}, Case{"WIDE.DBF", " CP437 "}}) {
        Scenario s({c.file, "CP1252.DBT"});
        std::string file = c.file;
        start_after_init(s, [file](App& app) {
            usenet(app, file, true);
            app.globals().dateiname = file;
            struview(app, 6, 17, app.globals()._fnwin);
            // Keeps the finished view on the screen until a key comes. Without it the callback
            // would return before the frame could be checked.
            app.console().inkey(0);
        });
        // The top of the frame: columns 17..51, the name right before the corner.
        EXPECT_EQ(s.column_of(6, c.shown), 50 - static_cast<int>(std::string(c.shown).size())) << s.dump();
        s.type("x");
        s.press(key::enter);
        s.wait_exit();
    }
}

TEST(CodePageStatus, AnUnknownCodePageByteIsReportedOnceAndTheTableReadsInTheDefault) {
    std::string table = fixture_bytes("CP850.DBF");
    // Byte 29 of a DBF header holds the code page mark. Only this byte differs from the CP850
    // fixture.
    table[29] = '\x7B';
    // Starts without fixtures, so that the second Enter lands on the table written here.
    Scenario s;
    s.write_file("ODD.DBF", table);
    start_program(s);
    s.press(key::enter);  // Öffnen
    s.press(key::enter);  // ODD.DBF
    EXPECT_NE(s.row_text(23).find("ODD.DBF - Codeseite unbekannt, gelesen als CP437"), std::string::npos) << s.dump();
    s.press(key::right);  // Bearbeiten
    s.press(key::enter);  // Browsemodus: CP850 and CP437 share ü
    EXPECT_NE(s.row_of("Müller"), -1) << s.dump();
    s.press(key::esc);
    EXPECT_FALSE(s.finished());
}

TEST(CodePageStatus, TheNoticeIsShownOnceAByteOfZeroNever) {
    // The copy is made before either string is patched, so both tables differ from the fixture in
    // byte 29 alone.
    std::string odd = fixture_bytes("CP850.DBF"), none = odd;
    odd[29] = '\x7B';
    none[29] = '\0';
    Scenario s;
    s.write_file("ODD.DBF", odd);
    s.write_file("NONE.DBF", none);
    start_after_init(s, [](App& app) {
        auto& g = app.globals();
        // Each table is drawn twice with a key wait after each drawing, which makes four waits and
        // needs four Enters below. The first drawing of ODD.DBF shows the notice, the second the
        // usual line.
        for (const char* file : {"ODD.DBF", "NONE.DBF"}) {
            usenet(app, file, true);
            g.dateiname = file;
            _aktdbfdat(app, g._fmenline, 1);
            app.console().inkey(0);
            _aktdbfdat(app, g._fmenline, 1);  // the status row drawn again
            app.console().inkey(0);
        }
    });
    EXPECT_NE(s.row_text(23).find("ODD.DBF - Codeseite unbekannt"), std::string::npos) << s.dump();
    s.press(key::enter);
    EXPECT_NE(s.row_text(23).find("Aktuelle Tabelle: ODD.DBF◄"), std::string::npos) << s.dump();
    s.press(key::enter);
    // This is already the first drawing of NONE.DBF, where a notice would have appeared.
    EXPECT_NE(s.row_text(23).find("Aktuelle Tabelle: NONE.DBF◄"), std::string::npos) << s.dump();
    s.press(key::enter);
    s.press(key::enter);
    s.wait_exit();
}

// KARTEO_CODEPAGE and KARTEO_TEXT_CODEPAGE as the program reads them, and
// the runtime starting with them.
TEST(CodePageOptions, TheSettingsDefaultToCp437) {
    struct Case {
        const char* table;
        const char* text;
        xb::CodePage want_table;
        xb::TextCodePage want_text;
    };
    // An unset or unknown name such as "latin1" falls back to CP437. "1252" and "cp850" show that
    // the prefix is optional. UTF-8 for texts keeps CP437 as its code page and sets the flag
    // beside it.
    const Case cases[] = {
        {nullptr, nullptr, xb::CodePage::cp437, {}},
        {"1252", "UTF-8", xb::CodePage::cp1252, {xb::CodePage::cp437, true}},
        {"cp850", "1250", xb::CodePage::cp850, {xb::CodePage::cp1250, false}},
        {"latin1", "", xb::CodePage::cp437, {}},
    };
    for (const auto& c : cases) {
        xb::RuntimeOptions options;
        // Starts from a value that no case expects, so that the default has to be written by
        // read_code_pages and cannot just be left over.
        options.table_code_page = xb::CodePage::cp866;
        read_code_pages(options, c.table, c.text);
        EXPECT_EQ(options.table_code_page, c.want_table) << (c.table ? c.table : "unset");
        EXPECT_EQ(options.text_code_page, c.want_text) << (c.text ? c.text : "unset");
        // The runtime has to take both settings over unchanged.
        xb::Runtime rt(nullptr, options);
        EXPECT_EQ(rt.settings().table_code_page, c.want_table);
        EXPECT_EQ(rt.settings().text_code_page, c.want_text);
    }
}

}  // namespace

namespace {

TEST(CodePageBrowse, EditingACellWritesOnlyThatFieldInTheTablesBytes) {
    Scenario s({"CP1252.DBF", "CP1252.DBT"});
    const std::string before = s.read_file("CP1252.DBF");
    start_program(s);
    s.press(key::enter);  // Öffnen
    s.press(key::enter);  // CP1252.DBF
    s.press(key::right);  // Bearbeiten
    s.press(key::enter);  // Browsemodus
    s.press(key::down);   // record 2
    s.press(key::right);  // CITY
    s.press(key::enter);
    s.type("Köln");
    s.press(key::enter);
    // The blank after the name shows that the rest of the old city is gone from the cell.
    EXPECT_NE(s.row_text(11).find("Köln "), std::string::npos) << s.dump();
    s.press(key::esc);
    s.press(key::left);  // the Datei menu
    s.type("s");         // Schließen
    EXPECT_NE(s.row_of("ist nun geschlossen"), -1) << s.dump();
    s.press(key::enter);
    const std::string after = s.read_file("CP1252.DBF");
    // The size is checked first, because the loop below uses the same index in both strings.
    ASSERT_EQ(after.size(), before.size()) << s.dump();
    // Skips the header of 0x81 bytes, the first record of 0x33 bytes and the 21 bytes of record 2
    // before CITY: 129 + 51 + 21 = 201.
    const std::size_t city = 0x81 + 0x33 + 21;
    // The ö must be the single CP1252 byte F6, and 4 letters plus 16 blanks fill the 20 bytes of
    // the field.
    EXPECT_EQ(after.substr(city, 20), "K\xF6ln" + std::string(16, ' ')) << s.dump();
    // Bytes 1 to 3 of a DBF header hold the date of the last update, which a write may change, so
    // they are left out along with the field itself.
    for (std::size_t i = 0; i < after.size(); ++i)
        if ((i < 1 || i > 3) && (i < city || i >= city + 20)) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
}

}  // namespace
