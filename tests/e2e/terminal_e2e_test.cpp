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

namespace {

std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

std::string run_output(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class Tmux {
public:
    // Starts the program in a detached 80 x 25 session; when it ends the
    // pane shows "EXIT=<status>".
    Tmux(const std::string& args, const std::string& env = "", const std::string& name = "karteo") {
        socket_ = "karteo-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter_++);
        dir_ = std::filesystem::temp_directory_path() / socket_;
        std::filesystem::create_directories(dir_);
        std::string program = std::string(KARTEO_BINARY_DIR) + "/src/" + name;
        std::string inner = "cd " + shell_quote(dir_.string()) +
                            " && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " + env + " " +
                            shell_quote(program) + " " + args +
                            "; echo EXIT=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon"
                            " -e echo -e -echo | tr '\\n' ' '; echo; sleep 60";
        std::string cmd = tmux() + " -f /dev/null new-session -d -x 80 -y 25 " + shell_quote(inner);
        started_ = std::system(cmd.c_str()) == 0;
    }
    ~Tmux() {
        std::string cmd = tmux() + " kill-server >/dev/null 2>&1";
        int ignored = std::system(cmd.c_str());
        (void)ignored;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool started() const { return started_; }

    // Leaves the program the normal way: Alt-X and "j" to the question.
    bool quit() {
        keys("M-x");
        if (!wait_for("Wollen Sie wirklich")) return false;
        keys("j");
        return wait_for("EXIT=0");
    }
    void command(const std::string& cmd) { std::system((tmux() + " " + cmd).c_str()); }
    void keys(const std::string& names) { std::system((tmux() + " send-keys " + names).c_str()); }
    void literal(const std::string& text) {
        std::system((tmux() + " send-keys -l " + shell_quote(text)).c_str());
    }
    std::string screen() { return run_output(tmux() + " capture-pane -p"); }
    // The pane with its colours as SGR sequences.
    std::string screen_with_colours() { return run_output(tmux() + " capture-pane -e -p"); }
    // A tmux format of the pane ("#{alternate_on}", "#{mouse_any_flag}").
    std::string pane(const std::string& format) {
        std::string out = run_output(tmux() + " display-message -p " + shell_quote(format));
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    // Pid of the program: the child of the pane's shell.
    int program_pid() {
        std::string shell = pane("#{pane_pid}");
        std::string child = run_output("pgrep -P " + shell);
        return std::atoi(child.c_str());
    }

    // Polls the pane until it shows the text; false after the timeout.
    bool wait_for(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }

    // The last line of the pane that is not blank, trailing blanks cut.
    std::string last_line() {
        std::string s = screen(), last;
        std::size_t start = 0;
        while (start < s.size()) {
            std::size_t end = s.find('\n', start);
            if (end == std::string::npos) end = s.size();
            std::string line = s.substr(start, end - start);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (!line.empty()) last = line;
            start = end + 1;
        }
        return last;
    }
    bool wait_for_last_line(const std::string& text,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (last_line() == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::string tmux() const { return "tmux -L " + socket_; }
    static inline int counter_ = 0;
    std::string socket_;
    std::filesystem::path dir_;
    bool started_ = false;
};

#define NEED_TMUX() \
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed"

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
    struct Step {
        const char* keys;     // tmux key names, or
        const char* literal;  // bytes sent as they are
        const char* shown;
    };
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
        ASSERT_TRUE(t.wait_for_last_line(st.shown)) << (st.keys ? st.keys : st.literal) << "\n" << t.screen();
        if (!st.keys && std::string(st.literal).find("\x1b[<") == 0) {
            std::string release = st.literal;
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
    EXPECT_EQ(first.find("Karteo 1.28"), 34u) << first;
    EXPECT_EQ(t.pane("#{alternate_on}"), "1");
    // GR+/RB+: bright yellow (ANSI 93) on magenta (ANSI 45), not inverse.
    std::string coloured = t.screen_with_colours();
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
        EXPECT_EQ(t.pane("#{mouse_any_flag}"), "1");
        int pid = t.program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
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
    ASSERT_TRUE(t.wait_for("                Karteo 1.28")) << t.screen();
    EXPECT_EQ(t.screen().find("zu klein"), std::string::npos) << t.screen();
    EXPECT_TRUE(t.quit()) << t.screen();
}

}  // namespace
