// The real binary in tmux opens a demo table from the file chooser and
// browses it: the terminal backend, the chooser, the preview and the grid
// working together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::string quote(const std::string& s) {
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

class Session {
public:
    explicit Session(const std::filesystem::path& dir) {
        socket_ = "karteo-browse-e2e-" + std::to_string(getpid());
        std::string program = std::string(KARTEO_BINARY_DIR) + "/src/karteo";
        std::string inner = "cd " + quote(dir.string()) +
                            " && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " + quote(program) +
                            " WIN; echo EXIT=$?; sleep 60";
        started_ = run("-f /dev/null new-session -d -x 80 -y 25 " + quote(inner));
    }
    ~Session() { run("kill-server >/dev/null 2>&1"); }
    bool started() const { return started_; }
    void keys(const std::string& names) { run("send-keys " + names); }
    std::string screen() { return output_of(tmux() + " capture-pane -p"); }
    // Waits until the screen shows text (at most 10 s).
    bool wait_for(const std::string& text) {
        for (int i = 0; i < 200; ++i) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::string tmux() const { return "tmux -L " + socket_; }
    bool run(const std::string& args) { return std::system((tmux() + " " + args).c_str()) == 0; }
    std::string socket_;
    bool started_ = false;
};

TEST(BrowseDemoE2E, OpenKundenFromTheChooserAndBrowse) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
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
        Session s(dir);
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
