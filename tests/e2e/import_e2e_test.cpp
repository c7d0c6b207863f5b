// The real binary in tmux imports a fixed-column text file into a new
// table: the file picked in the chooser, two fields marked with F6, Alt-W
// and a table name; the table on disk holds every line as a record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace {

using karteo_e2e::pause_ms;
using karteo_e2e::read_all;
using karteo_e2e::Tmux;

unsigned little(const std::string& b, std::size_t at, int n) {
    unsigned v = 0;
    for (int i = n - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(ImportE2E, TextFileBecomesANewTable) {
    NEED_TMUX();
    Tmux s("WIN");
    ASSERT_TRUE(s.started());
    {
        std::ofstream out(s.dir() / "KUNDEN.TXT", std::ios::binary);
        out << "Anna        12.50\r\nBernd       -3.25\r\nClara      100\r\nDora";
    }
    ASSERT_TRUE(s.wait_for("Datei")) << s.screen();
    for (int i = 0; i < 3; ++i) {  // Drucken/ASCII
        pause_ms(200);
        s.keys("Right");
    }
    ASSERT_TRUE(s.wait_for("Daten-Import")) << s.screen();
    s.keys("Up");  // Daten-Import (ASCII), the last entry
    pause_ms(200);
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Dateimaske:")) << s.screen();
    s.keys("Enter");  // *.TXT
    ASSERT_TRUE(s.wait_for("[*.TXT]")) << s.screen();
    s.keys("Enter");  // KUNDEN.TXT
    ASSERT_TRUE(s.wait_for("weiter mit ALT-W")) << s.screen();
    for (int i = 0; i < 10; ++i) s.keys("Right");
    pause_ms(100);
    s.keys("F6");
    ASSERT_TRUE(s.wait_for("[Sp. 0-9]")) << s.screen();
    s.literal("name");
    s.keys("Enter");
    s.literal("C");
    s.keys("Enter");  // a character field skips the decimals
    ASSERT_TRUE(s.wait_for("[1. Feld]")) << s.screen();
    pause_ms(100);
    for (int i = 0; i < 7; ++i) s.keys("Right");
    pause_ms(100);
    s.keys("F6");
    ASSERT_TRUE(s.wait_for("[Sp. 10-16]")) << s.screen();
    s.literal("betrag");
    s.keys("Enter");
    s.literal("N");
    s.keys("Enter");
    s.literal("2");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("[2. Feld]")) << s.screen();
    pause_ms(100);
    s.keys("M-w");
    ASSERT_TRUE(s.wait_for("Sollen die Daten")) << s.screen();
    s.keys("e");
    ASSERT_TRUE(s.wait_for("DBF-Name:")) << s.screen();
    s.keys("C-y");
    s.literal("neu");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Aktuelle Tabelle: NEU")) << s.screen();
    // The status line is drawn before the records are appended: wait for
    // the box that stands while they are, and for the editor, to go.
    for (int i = 0; i < 100; ++i) {
        const std::string screen = s.screen();
        if (screen.find("gerade erstellt") == std::string::npos && screen.find("ALT-W") == std::string::npos) break;
        pause_ms(50);
    }
    pause_ms(300);
    EXPECT_TRUE(s.quit()) << s.screen();

    const std::string table = read_all(s.dir() / "neu.DBF");
    ASSERT_GT(table.size(), 32u);
    EXPECT_EQ(little(table, 4, 4), 4u);    // every line a record, the last without CR LF too
    EXPECT_EQ(little(table, 10, 2), 18u);  // deletion flag, NAME C10, BETRAG N7.2
    const std::size_t start = little(table, 8, 2);
    EXPECT_EQ(table.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(table[43], 'C');
    EXPECT_EQ(table.substr(64, 11), std::string("BETRAG\0\0\0\0\0", 11));
    EXPECT_EQ(table[75], 'N');
    EXPECT_EQ(table[64 + 17], 2);  // decimals
    ASSERT_GE(table.size(), start + 4 * 18);
    EXPECT_EQ(table.substr(start, 4 * 18),
              " Anna        12.50"
              " Bernd       -3.25"
              " Clara      100.00"
              " Dora             ");
}

}  // namespace
