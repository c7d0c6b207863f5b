// The real binary in tmux, started as make run starts it (the demo
// directory current, no help directory given), finds the shipped help
// table: F1 on the first item of the Datei pull-down and in the directory
// dialog shows their texts, Esc closes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace {

using karteo_e2e::Tmux;

TEST(HelpDemoE2E, F1FindsTheShippedTexts) {
    NEED_TMUX();
    const std::filesystem::path demo =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("karteo-help-e2e-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(demo))
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    {
        Tmux s("WIN", "", "karteo", dir);
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Datei")) << s.screen();
        s.keys("F1");
        ASSERT_TRUE(s.wait_for("HILFE")) << s.screen();
        EXPECT_TRUE(s.wait_for("Datei: Öffnen")) << s.screen();
        EXPECT_TRUE(s.wait_for("Öffnet eine dBase-Tabelle (.DBF) des aktuellen")) << s.screen();
        s.keys("Escape");
        // A key right after Esc would reach the program as an Alt key.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        s.keys("z");  // Verzeichnis
        ASSERT_TRUE(s.wait_for("│ Verzeichnis: C:")) << s.screen();  // the dialog, not the status row
        s.keys("F1");
        EXPECT_TRUE(s.wait_for("Neues Verzeichnis")) << s.screen();
        EXPECT_TRUE(s.wait_for("gewechselt werden soll, zum Beispiel C:\\DATEN\\KUNDEN;")) << s.screen();
        s.keys("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
