// The program's frame on a real terminal: the main screen, a pull-down
// opened with Alt-U and by a mouse click, the exit question through Alt-X,
// the end of the program with the terminal restored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string output_of(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// One tmux server of its own per test, an 80 x 25 window.
class Pane {
public:
    explicit Pane(const std::string& args) {
        socket_ = "karteo-frame-" + std::to_string(getpid()) + "-" + std::to_string(counter_++);
        dir_ = std::filesystem::temp_directory_path() / socket_;
        std::filesystem::create_directories(dir_);
        const std::string program = std::string(KARTEO_BINARY_DIR) + "/src/karteo";
        const std::string inner = "cd " + quoted(dir_.string()) +
                                  " && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                                  quoted(program) + " " + args +
                                  "; echo EXIT=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon"
                                  " -e -icanon -e echo -e -echo | tr '\\n' ' '; echo; sleep 60";
        started_ = std::system((tmux() + " -f /dev/null new-session -d -x 80 -y 25 " + quoted(inner)).c_str()) == 0;
    }
    ~Pane() {
        int ignored = std::system((tmux() + " kill-server >/dev/null 2>&1").c_str());
        (void)ignored;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool started() const { return started_; }
    void keys(const std::string& names) {
        int ignored = std::system((tmux() + " send-keys " + names).c_str());
        (void)ignored;
    }
    void literal(const std::string& bytes) {
        int ignored = std::system((tmux() + " send-keys -l " + quoted(bytes)).c_str());
        (void)ignored;
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::string s = output_of(tmux() + " capture-pane -p");
        std::size_t start = 0;
        while (start < s.size()) {
            std::size_t end = s.find('\n', start);
            if (end == std::string::npos) end = s.size();
            out.push_back(s.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    std::string screen() {
        std::string s;
        for (const auto& l : lines()) s += l + "\n";
        return s;
    }
    bool wait_for(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }
    // Screen column (in characters, not bytes) of text in a row; -1 if absent.
    int column_of(int row, const std::string& text) {
        auto ls = lines();
        if (row >= static_cast<int>(ls.size())) return -1;
        const std::string& line = ls[static_cast<std::size_t>(row)];
        auto pos = line.find(text);
        if (pos == std::string::npos) return -1;
        int col = 0;
        for (std::size_t i = 0; i < pos; ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
        return col;
    }

private:
    std::string tmux() const { return "tmux -L " + socket_; }
    static inline int counter_ = 0;
    std::string socket_;
    std::filesystem::path dir_;
    bool started_ = false;
};

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

}  // namespace

TEST(FrameE2E, AltUThenAltXAndYesEndsWithTheTerminalRestored) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    Pane p("WIN");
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
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    Pane p("WIN");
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
