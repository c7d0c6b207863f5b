// A tmux server of its own running the real binary in an 80 x 25 window
// with TERM=xterm-256color: what the end-to-end tests drive the terminal
// backend through. When the program ends the pane shows "EXIT=<status>"
// followed by the terminal's icanon and echo modes, so a test can check
// that the terminal was restored.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace karteo_e2e {

// A file's bytes, as a test reads back what the program wrote.
inline std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A pause for the program to take keys sent before.
inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

inline std::string run_output(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

inline bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class Tmux {
public:
    // Starts the program in a detached 80 x 25 session; when it ends the
    // pane shows "EXIT=<status>".
    // dir: the working directory to start in; empty = a fresh one that the
    // session removes again.
    Tmux(const std::string& args, const std::string& env = "", const std::string& name = "karteo",
         const std::filesystem::path& dir = {}) {
        socket_ = "karteo-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter_++);
        owns_dir_ = dir.empty();
        dir_ = owns_dir_ ? std::filesystem::temp_directory_path() / socket_ : dir;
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
        if (owns_dir_) std::filesystem::remove_all(dir_, ec);
    }
    bool started() const { return started_; }
    const std::filesystem::path& dir() const { return dir_; }

    // Leaves the program the normal way: Alt-X and "j" to the question.
    bool quit() {
        keys("M-x");
        if (!wait_for("Wollen Sie wirklich")) return false;
        keys("j");
        return wait_for("EXIT=0");
    }
    void command(const std::string& cmd) { run(tmux() + " " + cmd); }
    void keys(const std::string& names) { run(tmux() + " send-keys " + names); }
    void literal(const std::string& text) { run(tmux() + " send-keys -l " + shell_quote(text)); }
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

    // The pane's rows, as UTF-8.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::string s = screen();
        std::size_t start = 0;
        while (start < s.size()) {
            std::size_t end = s.find('\n', start);
            if (end == std::string::npos) end = s.size();
            out.push_back(s.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // Screen column (in characters, not bytes) of text in a row; -1 if absent.
    int column_of(int row, const std::string& text) {
        auto ls = lines();
        if (row < 0 || row >= static_cast<int>(ls.size())) return -1;
        const std::string& line = ls[static_cast<std::size_t>(row)];
        auto pos = line.find(text);
        if (pos == std::string::npos) return -1;
        int col = 0;
        for (std::size_t i = 0; i < pos; ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
        return col;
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
    static void run(const std::string& cmd) {
        int ignored = std::system(cmd.c_str());
        (void)ignored;
    }
    std::string tmux() const { return "tmux -L " + socket_; }
    static inline int counter_ = 0;
    std::string socket_;
    std::filesystem::path dir_;
    bool owns_dir_ = true;
    bool started_ = false;
};

}  // namespace karteo_e2e

#define NEED_TMUX() \
    if (!karteo_e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed"
