// The program's frame on a real terminal: the main screen, a pull-down
// opened with Alt-U and by a mouse click, the exit question through Alt-X,
// the end of the program with the terminal restored.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

using karteo_e2e::Tmux;

TEST(FrameE2E, AltUThenAltXAndYesEndsWithTheTerminalRestored) {
    NEED_TMUX();
    Tmux p("WIN");
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.wait_for("Keine Tabelle geöffnet")) << p.screen();
    EXPECT_EQ(p.column_of(0, "Karteo 1.28"), 34) << p.screen();
    EXPECT_EQ(p.column_of(4, "Öffnen"), 5) << p.screen();
    p.keys("M-u");
    ASSERT_TRUE(p.wait_for("Textverarbeitung")) << p.screen();
    EXPECT_EQ(p.column_of(4, "Textverarbeitung"), 60) << p.screen();
    EXPECT_EQ(p.column_of(2, "Utilities"), 67);
    EXPECT_NE(p.screen().find("F1-Hilfe"), std::string::npos) << p.screen();
    p.keys("M-x");
    ASSERT_TRUE(p.wait_for("Wollen Sie wirklich die Anwendung Karteo 1.28 beenden?")) << p.screen();
    EXPECT_EQ(p.column_of(11, "Wollen Sie wirklich"), 13) << p.screen();
    p.keys("J");
    ASSERT_TRUE(p.wait_for("EXIT=0")) << p.screen();
    std::string s = p.screen();
    // The shell after the program reports canonical mode and echo back on.
    EXPECT_NE(s.find("icanon"), std::string::npos) << s;
    EXPECT_NE(s.find("echo"), std::string::npos) << s;
    EXPECT_EQ(s.find("-icanon"), std::string::npos) << s;
    EXPECT_EQ(s.find("-echo"), std::string::npos) << s;
}

TEST(FrameE2E, MouseClickOnTheBarOpensAPullDown) {
    NEED_TMUX();
    Tmux p("WIN");
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.wait_for("Keine Tabelle geöffnet")) << p.screen();
    // Left press and release at row 2, column 61 (SGR counts from 1).
    p.literal("\x1b[<0;62;3M");
    p.literal("\x1b[<0;62;3m");
    ASSERT_TRUE(p.wait_for("Listenausdruck")) << p.screen();
    EXPECT_EQ(p.column_of(4, "Listenausdruck"), 49) << p.screen();
    p.keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    p.keys("M-x");
    ASSERT_TRUE(p.wait_for("Wollen Sie wirklich")) << p.screen();
    p.keys("n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(p.screen().find("Wollen Sie wirklich"), std::string::npos) << p.screen();
    p.keys("M-x");
    ASSERT_TRUE(p.wait_for("Wollen Sie wirklich")) << p.screen();
    p.keys("j");
    EXPECT_TRUE(p.wait_for("EXIT=0")) << p.screen();
}
