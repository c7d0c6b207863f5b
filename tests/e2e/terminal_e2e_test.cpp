// The real binary on a real terminal: tmux with its own server socket, an
// 80 x 25 window and TERM=xterm-256color for the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace {

using karteo_e2e::shell_quote;
using karteo_e2e::Tmux;
using karteo_e2e::run_output;


// Checks what a user of a live terminal meets: the usage text, key and mouse codes, colours,
// signals and resizing. Each test starts its own Tmux session, or one per signal, sends input and
// then polls the pane, because the program draws in its own time. After the program ends, the
// shell in the pane prints its exit status and the terminal modes, which the tests read to tell
// how it ended and whether the terminal was restored.
TEST(TerminalE2E, UsageTextThenAnyKeyEnds) {
    NEED_TMUX();
    Tmux t("");
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("Weiter mit beliebiger Taste...")) << t.screen();
    std::string s = t.screen();
    EXPECT_NE(s.find("F E H L E R  beim Aufruf von Karteo 1.28 !!!!"), std::string::npos) << s;
    EXPECT_NE(s.find("Aufruf:    KRT1_28.EXE  WIN   .... Starten von Karteo 1.28 von Windows aus"),
              std::string::npos) << s;
    EXPECT_NE(s.find("           KRT1_28.EXE  DOS   .... Starten von Karteo 1.28 von MS-DOS aus"),
              std::string::npos) << s;
    t.keys("x");
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

// The link is checked ahead of NEED_TMUX, so that half still runs where tmux is not installed.
// Starting through the link must reach the same usage text and end with status 0.
TEST(TerminalE2E, TheUsageNameIsALinkToTheProgram) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(KARTEO_BINARY_DIR) / "src";
    ASSERT_TRUE(fs::is_symlink(dir / "krt1_28"));
    EXPECT_TRUE(fs::equivalent(dir / "krt1_28", dir / "karteo"));
    NEED_TMUX();
    Tmux t("", "", "krt1_28");
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("Weiter mit beliebiger Taste...")) << t.screen();
    t.keys("Enter");
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

TEST(TerminalE2E, KeysAndMouseArriveAsTheirCodes) {
    NEED_TMUX();
    Tmux t("WIN", "KARTEO_KEYECHO=1");
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("Tastencodes")) << t.screen();
    // Exactly one of keys and literal is set in a row; the loop sends whichever is not null.
    struct Step {
        const char* keys;     // tmux key names, or
        const char* literal;  // bytes sent as they are
        const char* shown;
    };
    // Neighbouring rows must expect different codes, since the wait looks only at the newest line
    // and would otherwise accept the line of the key before. Equal codes further apart are fine,
    // such as 3 for both PageDown and C-c. Mouse reports count from 1 with the column first, while
    // the program shows the row first and counts from 0: 11;6 becomes 5,10. The two UTF-8 bytes of
    // ä arrive as the single code 132.
    const Step steps[] = {
        {"M-x", nullptr, "Taste: 301"},   {"M-q", nullptr, "Taste: 272"},
        {"M-d", nullptr, "Taste: 0"},     {"F1", nullptr, "Taste: 28"},
        {"F2", nullptr, "Taste: -1"},     {"F10", nullptr, "Taste: -9"},
        {"Up", nullptr, "Taste: 5"},      {"Down", nullptr, "Taste: 24"},
        {"Left", nullptr, "Taste: 19"},   {"Right", nullptr, "Taste: 4"},
        {"PageDown", nullptr, "Taste: 3"}, {"C-Home", nullptr, "Taste: 29"},
        {"Enter", nullptr, "Taste: 13"},  {"C-c", nullptr, "Taste: 3"},
        {"Tab", nullptr, "Taste: 9"},     {"BTab", nullptr, "Taste: 271"},
        {"BSpace", nullptr, "Taste: 8"},  {"C-s", nullptr, "Taste: 0"},
        {"Home", nullptr, "Taste: 1"},    {"End", nullptr, "Taste: 6"},
        {"PPage", nullptr, "Taste: 18"},  {"IC", nullptr, "Taste: 22"},
        {"DC", nullptr, "Taste: 7"},      {"C-End", nullptr, "Taste: 23"},
        {"C-Left", nullptr, "Taste: 26"}, {"C-PPage", nullptr, "Taste: 31"},
        {"F5", nullptr, "Taste: -4"},     {"F11", nullptr, "Taste: -40"},
        {"S-F2", nullptr, "Taste: -11"},  {"C-F3", nullptr, "Taste: -22"},
        {"M-F1", nullptr, "Taste: -30"},  {"M-z", nullptr, "Taste: 300"},
        {nullptr, "\xc3\xa4", "Taste: 132"},
        {nullptr, "\x1b[<0;11;6M", "Taste: 255 Maus 5,10 Knopf 1 Ereignis 2"},
        {nullptr, "\x1b[<2;80;25M", "Taste: 255 Maus 24,79 Knopf 2 Ereignis 8"},
    };
    for (const Step& st : steps) {
        // The newest line shows the code of the key just sent.
        if (st.keys) t.keys(st.keys);
        else t.literal(st.literal);
        // The whole line is compared, so "Taste: 3" is not satisfied by "Taste: 31".
        ASSERT_TRUE(t.wait_for_last_line(st.shown)) << (st.keys ? st.keys : st.literal) << "\n" << t.screen();
        if (!st.keys && std::string(st.literal).find("\x1b[<") == 0) {
            std::string release = st.literal;
            // In an SGR mouse report the final M means press and m means release, so changing the
            // last byte gives the matching release.
            release.back() = 'm';
            t.literal(release);  // a release is no key: the next line is the next key's

        }
    }
    // Esc alone comes after the Esc timeout.
    t.keys("Escape");
    EXPECT_TRUE(t.wait_for_last_line("Taste: 27")) << t.screen();
    t.keys("C-q");
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

TEST(TerminalE2E, TitleRowInColourAndTheNormalEndRestoresTheTerminal) {
    NEED_TMUX();
    Tmux t("WIN");
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("Karteo 1.28")) << t.screen();
    std::string first = t.screen().substr(0, 80);
    // The title has 11 characters, and (80 - 11) / 2 rounds down to column 34. find() counts
    // bytes, which equals columns here as long as only single-byte characters stand before the
    // title.
    EXPECT_EQ(first.find("Karteo 1.28"), 34u) << first;
    EXPECT_EQ(t.pane("#{alternate_on}"), "1");
    // GR+/RB+: bright yellow (ANSI 93) on magenta (ANSI 45), not inverse.
    std::string coloured = t.screen_with_colours();
    // Only the first row is searched, so the same colours elsewhere on the screen cannot satisfy
    // the checks.
    std::string row0 = coloured.substr(0, coloured.find('\n'));
    EXPECT_NE(row0.find("\x1b[45m"), std::string::npos) << row0;
    EXPECT_NE(row0.find("\x1b[93m"), std::string::npos) << row0;
    EXPECT_EQ(row0.find("\x1b[7m"), std::string::npos) << row0;
    EXPECT_TRUE(t.quit()) << t.screen();
    EXPECT_TRUE(t.wait_for("icanon echo")) << t.screen();
    EXPECT_EQ(t.pane("#{alternate_on}"), "0");
    EXPECT_EQ(t.pane("#{mouse_any_flag}"), "0");
}

TEST(TerminalE2E, SigintDoesNotEndTheProgram) {
    NEED_TMUX();
    Tmux t("WIN");
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("Karteo 1.28")) << t.screen();
    int pid = t.program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    // A missing "EXIT=" cannot be polled for, so the test allows a fixed time for a wrong exit to
    // show. The quit() below then proves that the program still takes keys.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(t.screen().find("EXIT="), std::string::npos) << t.screen();
    EXPECT_TRUE(t.quit()) << t.screen();
}

TEST(TerminalE2E, TerminalIsRestoredAfterSigtermSighupAndACrash) {
    NEED_TMUX();
    for (int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
        Tmux t("WIN");
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.wait_for("Karteo 1.28")) << t.screen();
        // Mouse reporting must be on here, or the "0" expected after the signal would prove
        // nothing.
        EXPECT_EQ(t.pane("#{mouse_any_flag}"), "1");
        int pid = t.program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        // The shell reports 128 plus the signal number: 143 for SIGTERM, 129 for SIGHUP and 139
        // for SIGSEGV.
        ASSERT_TRUE(t.wait_for("EXIT=" + std::to_string(128 + sig))) << t.screen();
        ASSERT_TRUE(t.wait_for("icanon echo")) << t.screen();  // cooked mode again
        EXPECT_EQ(t.pane("#{alternate_on}"), "0");
        EXPECT_EQ(t.pane("#{mouse_any_flag}"), "0");
    }
}

TEST(TerminalE2E, SmallTerminalShowsANoticeAndResumes) {
    NEED_TMUX();
    Tmux t("WIN");
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("Karteo 1.28")) << t.screen();
    t.command("resize-window -x 60 -y 20");
    ASSERT_TRUE(t.wait_for("Das Terminal ist zu klein (60 x 20)")) << t.screen();
    EXPECT_EQ(t.screen().find("Karteo 1.28 "), std::string::npos);
    t.command("resize-window -x 80 -y 25");
    // The leading blanks in the pattern ask for the title in its place in the wide row, not just
    // the words somewhere in the pane.
    ASSERT_TRUE(t.wait_for("                Karteo 1.28")) << t.screen();
    EXPECT_EQ(t.screen().find("zu klein"), std::string::npos) << t.screen();
    EXPECT_TRUE(t.quit()) << t.screen();
}

}  // namespace
