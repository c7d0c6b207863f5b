// The terminal backend on a pseudo-terminal: what it sends and what it reads.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "runtime/console/keys.h"
#include "runtime/term/terminal_backend.h"
#include "runtime/value/error.h"

namespace xb {
namespace {

// Everything the child writes until it is quiet for a while.
std::string read_until_quiet(int fd, int quiet_ms = 250) {
    std::string out;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) return out;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

void put(ScreenCells& cells, int row, int col, const std::string& text, unsigned char attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
        cells[static_cast<std::size_t>(row * screen_cols + col) + i] = {static_cast<unsigned char>(text[i]), attr};
}

// Child: render a screen, wait for a key, render one changed cell, wait for
// a key, exit with a code telling which keys arrived.
[[noreturn]] void child() {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    int code = 0;
    try {
        TerminalBackend t(TerminalOptions{"xterm-256color", {}});
        ScreenCells cells{};
        put(cells, 0, 34, "Karteo 1.28", 0x5E);
        put(cells, 5, 0, std::string("\xC9\xCD\xBB", 3), 0x1F);  // box corner glyphs
        RenderState st;
        st.cells = &cells;
        st.cursor_visible = false;
        t.render(st);
        auto first = t.poll_input(-1);
        cells[static_cast<std::size_t>(10 * screen_cols + 40)] = {'Z', 0x07};
        t.render(st);
        auto second = t.poll_input(-1);
        t.set_palette(1, 0, 130, 251);  // DOS blue is ANSI 4
        t.reset_palette();
        if (first && first->key == 'a') code |= 1;
        if (second && second->key == key::alt_x) code |= 2;
    } catch (...) {
        code = 100;
    }
    _exit(code);
}

TEST(TerminalBackendPty, SendsOnlyChangedCellsAndDecodesKeys) {
    int master = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) child();

    std::string first = read_until_quiet(master);
    EXPECT_NE(first.find("Karteo 1.28"), std::string::npos);
    EXPECT_NE(first.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), std::string::npos);  // ╔═╗ as UTF-8
    EXPECT_NE(first.find("\x1b[?1003h"), std::string::npos);  // mouse presses and motion
    EXPECT_NE(first.find("\x1b[?1006h"), std::string::npos);  // in SGR form
    EXPECT_GT(first.size(), 100u);

    ASSERT_EQ(write(master, "a", 1), 1);
    std::string second = read_until_quiet(master);
    EXPECT_NE(second.find('Z'), std::string::npos);
    EXPECT_EQ(second.find("Karteo"), std::string::npos);  // unchanged cells are not sent again
    std::string shown;
    for (char c : second) shown += c == 0x1b ? std::string("\\e") : std::string(1, c);
    EXPECT_LT(second.size(), 80u) << shown;  // one cell, its position and colours

    ASSERT_EQ(write(master, "\x1bx", 2), 2);
    std::string last = read_until_quiet(master);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);  // 'a', then Alt-X
    EXPECT_NE(last.find("\x1b]4;4;rgb:00/82/fb\x07"), std::string::npos);
    EXPECT_NE(last.find("\x1b]104\x07"), std::string::npos);  // the terminal's palette back
    EXPECT_NE(last.find("\x1b[?1006l"), std::string::npos);  // mouse reporting off again
}

// A terminal that hangs up while the program waits (here the other end
// closes) ends the program like QUIT with status 1.
TEST(TerminalBackendPty, AHangUpEndsTheWaitWithQuit) {
    int master = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        int code = 10;
        try {
            TerminalBackend t(TerminalOptions{"xterm-256color", {}});
            signal(SIGHUP, SIG_IGN);  // only the read may tell of the hang-up
            ScreenCells cells{};
            RenderState st;
            st.cells = &cells;
            t.render(st);
            t.poll_input(-1);
            code = 11;
        } catch (const Quit& q) {
            code = 40 + q.status;
        } catch (const Error&) {
            code = 20;
        } catch (...) {
            code = 30;
        }
        _exit(code);
    }
    EXPECT_FALSE(read_until_quiet(master).empty());
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 41);
}

}  // namespace
}  // namespace xb
