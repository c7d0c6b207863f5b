// The real binary in tmux opens a demo table from the file chooser and
// browses it: the terminal backend, the chooser, the preview and the grid
// working together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace {

using karteo_e2e::Tmux;

TEST(BrowseDemoE2E, OpenKundenFromTheChooserAndBrowse) {
    NEED_TMUX();
    // The demo directory of the source tree (this file is tests/e2e/...).
    const std::filesystem::path demo =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo";
    ASSERT_TRUE(std::filesystem::exists(demo / "KUNDEN.DBF"));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("karteo-browse-e2e-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const char* f : {"ARTIKEL.DBF", "BESTELL.DBF", "KUNDEN.DBF", "KUNDEN.DBT", "PERSONAL.DBF", "TERMINE.DBF"})
        std::filesystem::copy_file(demo / f, dir / f, std::filesystem::copy_options::overwrite_existing);
    {
        Tmux s("WIN", "", "karteo", dir);
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Datei")) << s.screen();
        s.keys("Enter");  // Öffnen
        ASSERT_TRUE(s.wait_for("[*.DBF]")) << s.screen();
        EXPECT_TRUE(s.wait_for("7 Felder")) << s.screen();  // preview of ARTIKEL.DBF
        s.keys("Down Down");
        ASSERT_TRUE(s.wait_for("12 Felder")) << s.screen();  // KUNDEN.DBF
        EXPECT_TRUE(s.wait_for("1000 Sätze")) << s.screen();
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for("KUNDEN")) << s.screen();
        s.keys("Right");  // Bearbeiten
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        s.keys("Enter");  // Browsemodus
        ASSERT_TRUE(s.wait_for("DATEI: KUNDEN.DBF")) << s.screen();
        EXPECT_TRUE(s.wait_for("Abs.Pos.: 1◄──►Anzahl: 1000")) << s.screen();
        EXPECT_TRUE(s.wait_for("Weber")) << s.screen();
        s.keys("PgDn");
        EXPECT_TRUE(s.wait_for("Abs.Pos.: 9◄")) << s.screen();
        s.keys("C-PgDn");  // Ctrl-PgDn: the last record
        EXPECT_TRUE(s.wait_for("Abs.Pos.: 1000◄")) << s.screen();
        s.keys("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        s.keys("M-x");
        ASSERT_TRUE(s.wait_for("beenden?")) << s.screen();
        s.keys("j");
        EXPECT_TRUE(s.wait_for("EXIT=0")) << s.screen();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
