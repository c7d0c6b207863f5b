// Keys typed while the too-small-terminal notice hides the screen act on
// nothing: once the window is large enough the menu is as the user last
// saw it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace {

using karteo_e2e::Tmux;

TEST(SmallTerminalE2E, KeysTypedDuringTheNoticeAreDropped) {
    NEED_TMUX();
    Tmux t("WIN");
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("Karteo 1.28")) << t.screen();
    t.command("resize-window -x 60 -y 20");
    ASSERT_TRUE(t.wait_for("Das Terminal ist zu klein (60 x 20)")) << t.screen();
    t.keys("Enter");  // would open the file chooser of "Öffnen"
    t.keys("Right");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.command("resize-window -x 80 -y 25");
    ASSERT_TRUE(t.wait_for("                Karteo 1.28")) << t.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(t.screen().find("[*.DBF]"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find("Öffnen"), std::string::npos) << t.screen();  // the Datei pull-down, still open
    EXPECT_TRUE(t.quit()) << t.screen();
}

}  // namespace
