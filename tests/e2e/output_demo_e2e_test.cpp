// The real binary in tmux exports a demo table to an ASCII file and prints
// it as a list into the printer file KARTEO_LPT1 names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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

// Exports first and then prints the same two fields, so that the exported file can serve as the
// yardstick for the printed list. A screen that fails to appear ends the test at once, since the
// keys after it would act on the wrong menu or dialog.
TEST(OutputDemoE2E, ExportArtikelAndPrintItAsAList) {
    NEED_TMUX();
    const std::filesystem::path demo =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo";
    ASSERT_TRUE(std::filesystem::exists(demo / "ARTIKEL.DBF"));
    // The process number in the name keeps test runs at the same time apart, and working on a copy
    // leaves the demo directory free of output files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("karteo-output-e2e-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(demo / "ARTIKEL.DBF", dir / "ARTIKEL.DBF",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path printer = dir / "drucker.out";
    {
        // The path is quoted because the setting passes through a shell. The session lives in its
        // own block, so it is gone before the directory is removed.
        Tmux s("WIN", "KARTEO_LPT1=" + karteo_e2e::shell_quote(printer.string()), "karteo", dir);
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Datei")) << s.screen();
        s.keys("Enter");  // Öffnen
        ASSERT_TRUE(s.wait_for("[*.DBF]")) << s.screen();
        s.keys("Enter");  // ARTIKEL.DBF
        ASSERT_TRUE(s.wait_for("ARTIKEL")) << s.screen();
        for (int i = 0; i < 3; ++i) {  // Drucken/ASCII
            pause_ms(200);
            s.keys("Right");
        }
        ASSERT_TRUE(s.wait_for("Daten-Export")) << s.screen();
        s.keys("Down Down Enter");  // Daten-Export (ASCII)
        ASSERT_TRUE(s.wait_for("weiter mit ALT-W")) << s.screen();
        s.keys("Enter");  // ARTNR
        pause_ms(100);
        s.keys("Down Down Enter");  // PREIS
        pause_ms(100);
        s.keys("M-w");
        ASSERT_TRUE(s.wait_for("Dateiname (ohne Endung)")) << s.screen();
        s.keys("PgDn");
        // Waits up to 5 seconds (50 times 100 ms) for the file. Its existence shows only that it
        // was created, so the pause after the loop leaves time for the contents to be written.
        for (int i = 0; i < 50 && !std::filesystem::exists(dir / "EXPORT.TXT"); ++i) pause_ms(100);
        pause_ms(300);
        // The pull-down still stands on the export entry reached with two Downs, so two Ups lead
        // back to its first entry.
        s.keys("Up Up Enter");  // Listenausdruck
        ASSERT_TRUE(s.wait_for("weiter mit ALT-W")) << s.screen();
        s.keys("Enter");
        pause_ms(100);
        s.keys("Down Down Enter");
        pause_ms(100);
        s.keys("M-w");
        ASSERT_TRUE(s.wait_for("Seitenl")) << s.screen();
        s.keys("PgDn");
        for (int i = 0; i < 50 && !std::filesystem::exists(printer); ++i) pause_ms(100);
        pause_ms(300);
        EXPECT_TRUE(s.quit()) << s.screen();
    }
    const std::string first = "A01-007        29.51";
    const std::string exported = read_all(dir / "EXPORT.TXT");
    ASSERT_EQ(exported.substr(0, first.size() + 2), first + "\r\n");
    // 80 records, 20 characters each, CR LF between them and none after.
    EXPECT_EQ(exported.size(), 80u * 20u + 79u * 2u);
    // With the size above, 1600 + 158 = 1758 bytes, this shows that CR LF separates the records
    // and does not end the last one.
    EXPECT_NE(exported.substr(exported.size() - 2), "\r\n");
    const std::string printed = read_all(printer);
    EXPECT_EQ(printed.substr(0, first.size() + 2), first + "\r\n");
    // The list lines are the export's lines, 62 on the first page.
    EXPECT_EQ(printed.substr(0, 62 * 22 - 2), exported.substr(0, 62 * 22 - 2));
    // 80 records at 62 on the first page leave 18 for a second, so both page numbers must appear.
    EXPECT_NE(printed.find("Seite -1-"), std::string::npos);
    EXPECT_NE(printed.find("Seite -2-"), std::string::npos);
    // The last eight bytes are the six of the escape sequence, a form feed and a carriage return.
    EXPECT_EQ(printed.substr(printed.size() - 8), "\x1B(s10H\f\r");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
