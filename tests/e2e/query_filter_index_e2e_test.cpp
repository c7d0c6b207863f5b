// The real binary in tmux: a filter and an index set on a demo table from
// the "Bearbeiten" pull-down, then the result browsed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace {

using karteo_e2e::Tmux;

// Sets the filter before the index, so the status line must first show the filter alone and then
// both together.
TEST(QueryE2E, FilterAndIndexOnKundenThenBrowse) {
    NEED_TMUX();
    const std::filesystem::path demo =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("karteo-query-e2e-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The memo file goes along with its table. No other table is copied, which is why a plain
    // Enter in the chooser is enough to pick KUNDEN.DBF.
    for (const char* f : {"KUNDEN.DBF", "KUNDEN.DBT"})
        std::filesystem::copy_file(demo / f, dir / f, std::filesystem::copy_options::overwrite_existing);
    {
        Tmux s("WIN", "", "karteo", dir);
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Datei")) << s.screen();
        s.keys("Enter");  // Öffnen
        ASSERT_TRUE(s.wait_for("[*.DBF]")) << s.screen();
        s.keys("Enter");  // KUNDEN.DBF, the only table
        ASSERT_TRUE(s.wait_for("Aktuelle Tabelle: KUNDEN.DBF")) << s.screen();
        s.keys("Right");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        s.keys("f");
        ASSERT_TRUE(s.wait_for("Filterbedingung:")) << s.screen();
        // Sent as literal text because keys() takes key names separated by spaces. A record passes
        // only if both conditions hold; a UMSATZ of exactly 1000 is left out.
        s.literal("STAMMKUNDE .AND. UMSATZ > 1000");
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for("KUNDEN.DBF (gefiltert)")) << s.screen();
        EXPECT_TRUE(s.wait_for("Filterung       EIN")) << s.screen();
        s.keys("i");
        ASSERT_TRUE(s.wait_for("Indexbedingung:")) << s.screen();
        s.literal("NAME");
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for("(gefiltert & indiziert)")) << s.screen();
        EXPECT_TRUE(s.wait_for("Indizieren      EIN")) << s.screen();
        // Checked while the program still runs; without this, the check after the exit that the
        // file is gone would also pass if no index had ever been written.
        EXPECT_TRUE(std::filesystem::exists(dir / "I_KUNDEN.NTX"));
        s.keys("b");  // Browsemodus
        ASSERT_TRUE(s.wait_for("DATEI: KUNDEN.DBF")) << s.screen();
        EXPECT_TRUE(s.wait_for("Gefilterte Anzahl:")) << s.screen();
        s.keys("Escape");
        // A terminal sends Alt-X as Esc followed by x, so the pause keeps this Esc from running
        // together with the next key.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        s.keys("M-x");
        ASSERT_TRUE(s.wait_for("beenden?")) << s.screen();
        s.keys("j");
        // The exit has to be seen before the directory is checked, because the index file is still
        // there while the program runs.
        EXPECT_TRUE(s.wait_for("EXIT=0")) << s.screen();
        // The index was a scratch file of the run.
        EXPECT_FALSE(std::filesystem::exists(dir / "I_KUNDEN.NTX"));
        EXPECT_TRUE(std::filesystem::exists(dir / "KUNDEN.DBF"));
    }
    // The error code overload keeps a failed removal from throwing, so cleaning up cannot fail the
    // test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
