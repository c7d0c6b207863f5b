// What the terminal backend draws, read back through a small emulator of the
// xterm output ncurses sends: every CP437 code as its glyph and every DOS
// attribute as the right ANSI colours, on a 256-colour and an 8-colour
// terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/console/keys.h"
#include "runtime/term/terminal_backend.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

// One cell as the terminal shows it. Colours are ANSI numbers, -1 for the
// terminal's default.
struct Shown {
    // A cell no output has reached reads as a blank in the terminal's default colours, so an
    // undrawn cell fails the colour tests.
    char32_t ch = U' ';
    int fg = -1, bg = -1;
    // Bold is kept apart from the colour number: SGR 1 leaves fg at 0..7, while a bright colour
    // sent as a number arrives as fg 8..15. The 8-colour and 256-colour tests rely on telling
    // these two apart.
    bool bold = false, reverse = false;
};

// Just enough of an xterm to follow what ncurses writes. Anything it does
// not understand is collected in `unknown`, so a test cannot pass by
// skipping output it misread.
class MiniTerm {
public:
    // Until a CSI r arrives the scrolling region is the whole screen, rows 0 to rows - 1. The
    // cells lie row after row in one vector.
    MiniTerm(int rows, int cols)
        : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)), bottom_(rows - 1) {}

    // Screen state carries over between calls, but a half-received sequence does not: an ESC or
    // CSI cut at the end of `bytes` goes to `unknown`. So render_on() collects the whole output
    // before feeding it.
    void feed(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                i = escape(bytes, i);
            } else if (b < 0x20) {
                control(b);
                ++i;
            } else {
                std::size_t at = i;
                char32_t c = utf8_decode(bytes, at);
                // utf8_decode moves `at` past the character. Should it not move, one byte is
                // skipped so that the loop still ends.
                i = at > i ? at : i + 1;
                print(c);
            }
        }
    }

    const Shown& at(int r, int c) const { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
    std::vector<std::string> unknown;

private:
    // An omitted number becomes -1, so that param() can put in the default of the sequence at
    // hand: "5;;7" gives 5, -1, 7 and an empty string gives a single -1.
    static std::vector<int> params(const std::string& p) {
        std::vector<int> v;
        int cur = -1;
        for (char ch : p) {
            if (ch >= '0' && ch <= '9') cur = (cur < 0 ? 0 : cur * 10) + (ch - '0');
            else if (ch == ';' || ch == ':') { v.push_back(cur); cur = -1; }
        }
        v.push_back(cur);
        return v;
    }
    // Only a missing or omitted number takes the default. A written 0 stays 0, and "CSI 0;0H" then
    // asks for row and column -1, which move() clamps to the top left corner.
    static int param(const std::vector<int>& v, std::size_t n, int def) {
        return n < v.size() && v[n] >= 0 ? v[n] : def;
    }

    void control(unsigned char b) {
        switch (b) {
            case '\r': col_ = 0; wrap_ = false; break;
            case '\n': line_feed(); break;
            case '\b': if (col_ > 0) --col_; wrap_ = false; break;
            // Tab stops lie every 8 columns: from column 3 to 8, and on an 80-column screen from
            // 76 to 79, since 80 is past the edge.
            case '\t': col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8); wrap_ = false; break;
            case 0x07: case 0x0e: case 0x0f: break;  // bell, charset shifts
            default: unknown.push_back("control " + std::to_string(b));
        }
    }

    // The column is kept; only '\r' goes back to column 0. The region scrolls when the cursor is
    // on its bottom row; on other rows the cursor moves down and stops at the last screen row.
    void line_feed() {
        wrap_ = false;
        if (row_ == bottom_) scroll_up();
        else if (row_ < rows_ - 1) ++row_;
    }
    void scroll_up() {
        // Rows are copied from the top down, so each source row is still unchanged when it is
        // read.
        for (int r = top_; r < bottom_; ++r)
            for (int c = 0; c < cols_; ++c) cell(r, c) = cell(r + 1, c);
        for (int c = 0; c < cols_; ++c) cell(bottom_, c) = blank();
    }

    Shown& cell(int r, int c) { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
    // Cleared cells take the current colours but neither bold nor reverse. An erase under a blue
    // background therefore leaves blue cells, which the colour tests see as drawn.
    Shown blank() const {
        Shown s;
        s.fg = fg_;
        s.bg = bg_;
        return s;
    }

    // Wrapping is delayed: a character in the last column leaves the cursor there and sets wrap_,
    // and only the next character moves to the following row. With 80 columns the 80th character
    // goes to column 79 and the 81st to column 0 below. Without the delay, drawing cell (24, 79)
    // would scroll the whole screen up.
    void print(char32_t c) {
        if (wrap_) {
            col_ = 0;
            line_feed();
        }
        Shown s = blank();
        s.ch = c;
        s.bold = bold_;
        s.reverse = reverse_;
        cell(row_, col_) = s;
        last_ = c;
        if (col_ == cols_ - 1) wrap_ = true;
        else ++col_;
    }

    // Every cursor movement, absolute or relative, ends here. It keeps row_ and col_ valid as
    // indexes for cell() and cancels a pending wrap.
    void move(int r, int c) {
        row_ = std::clamp(r, 0, rows_ - 1);
        col_ = std::clamp(c, 0, cols_ - 1);
        wrap_ = false;
    }

    // Codes apply from left to right and change only the attributes for later output. The
    // 16-colour and the indexed form end in the same number: 94 gives 94 - 90 + 8 = 12, and
    // "38;5;12" gives 12 too.
    void sgr(const std::vector<int>& v) {
        for (std::size_t k = 0; k < v.size(); ++k) {
            // An omitted code counts as 0, so a bare "CSI m" resets colours, bold and reverse.
            int p = v[k] < 0 ? 0 : v[k];
            if (p == 0) { fg_ = bg_ = -1; bold_ = reverse_ = false; }
            else if (p == 1) bold_ = true;
            else if (p == 22) bold_ = false;
            else if (p == 7) reverse_ = true;
            else if (p == 27) reverse_ = false;
            else if (p >= 30 && p <= 37) fg_ = p - 30;
            else if (p == 39) fg_ = -1;
            else if (p >= 40 && p <= 47) bg_ = p - 40;
            else if (p == 49) bg_ = -1;
            else if (p >= 90 && p <= 97) fg_ = p - 90 + 8;
            else if (p >= 100 && p <= 107) bg_ = p - 100 + 8;
            else if ((p == 38 || p == 48) && k + 2 < v.size() && v[k + 1] == 5) {
                (p == 38 ? fg_ : bg_) = v[k + 2];
                // Skips the 5 and the colour index, which would otherwise be read as codes of
                // their own.
                k += 2;
            } else unknown.push_back("sgr " + std::to_string(p));
        }
    }

    // `to` is inclusive and may lie past the right edge, as when CSI X asks for more cells than
    // the row has left. The cursor stays where it is.
    void erase(int r, int from, int to) {
        for (int c = from; c <= to && c < cols_; ++c) cell(r, c) = blank();
    }

    void csi(char final, const std::string& p) {
        bool priv = !p.empty() && (p[0] == '?' || p[0] == '>' || p[0] == '=');
        auto v = params(priv ? p.substr(1) : p);
        if (priv) {
            // These private sequences change no cell here. Even a switch to the alternate screen
            // is ignored, so all drawing lands in the one grid.
            if (final == 'h' || final == 'l' || final == 'm' || final == 'c') return;  // modes
            unknown.push_back("CSI " + p + final);
            return;
        }
        switch (final) {
            // The terminal counts rows and columns from 1, the grid from 0: "25;80" becomes (24,
            // 79).
            case 'H': case 'f': move(param(v, 0, 1) - 1, param(v, 1, 1) - 1); break;
            case 'A': move(row_ - param(v, 0, 1), col_); break;
            case 'B': move(row_ + param(v, 0, 1), col_); break;
            case 'C': move(row_, col_ + param(v, 0, 1)); break;
            case 'D': move(row_, col_ - param(v, 0, 1)); break;
            case 'G': case '`': move(row_, param(v, 0, 1) - 1); break;
            case 'd': move(param(v, 0, 1) - 1, col_); break;
            case 'm': sgr(v); break;
            case 'X': erase(row_, col_, col_ + param(v, 0, 1) - 1); break;
            case 'K': {
                int mode = param(v, 0, 0);
                if (mode == 0) erase(row_, col_, cols_ - 1);
                else if (mode == 1) erase(row_, 0, col_);
                else erase(row_, 0, cols_ - 1);
                break;
            }
            case 'J': {
                int mode = param(v, 0, 0);
                // Mode 0 clears from the cursor to the end of the screen, mode 1 from the start to
                // the cursor, other modes everything. Only the cursor's own row can be cleared in
                // part, hence the column limits below.
                int from = mode == 0 ? row_ : 0, to = mode == 1 ? row_ : rows_ - 1;
                for (int r = from; r <= to; ++r) {
                    int c0 = (mode == 0 && r == row_) ? col_ : 0;
                    int c1 = (mode == 1 && r == row_) ? col_ : cols_ - 1;
                    erase(r, c0, c1);
                }
                break;
            }
            case 'b': {
                int n = param(v, 0, 1);
                // Repeating through print() gives the copies the current attributes and lets a run
                // wrap at the edge just like written text.
                for (int k = 0; k < n; ++k) print(last_);
                break;
            }
            // Margins are sent counting from 1 and kept inclusive from 0. Without numbers the
            // region becomes the full screen again; either way the cursor goes home.
            case 'r': top_ = param(v, 0, 1) - 1; bottom_ = param(v, 1, rows_) - 1; move(0, 0); break;
            case 'l': case 'h': case 't': break;  // ANSI modes, window title stack
            default: unknown.push_back("CSI " + p + final);
        }
    }

    // Takes the index of the ESC and returns the index of the first byte after the sequence, where
    // feed() goes on.
    std::size_t escape(const std::string& s, std::size_t i) {
        if (i + 1 >= s.size()) {
            unknown.push_back("lone ESC");
            return s.size();
        }
        char b = s[i + 1];
        if (b == '[') {
            // Runs to the final byte, which lies in 0x40..0x7e. For ESC "[5;10H" it stops at 'H'
            // and csi() gets "5;10".
            std::size_t k = i + 2;
            while (k < s.size() && (static_cast<unsigned char>(s[k]) < 0x40 || static_cast<unsigned char>(s[k]) > 0x7e)) ++k;
            if (k >= s.size()) {
                unknown.push_back("cut CSI");
                return s.size();
            }
            csi(s[k], s.substr(i + 2, k - i - 2));
            return k + 1;
        }
        if (b == ']') {  // OSC up to BEL or ST
            std::size_t k = i + 2;
            while (k < s.size() && s[k] != '\x07' && !(s[k] == '\x1b' && k + 1 < s.size() && s[k + 1] == '\\')) ++k;
            // BEL is one byte, ST (ESC and a backslash) two. With no terminator k equals s.size(),
            // where s[k] reads as '\0'; the result then lies past the end and feed() stops.
            return s[k] == '\x07' ? k + 1 : k + 2;
        }
        // ESC, the bracket and the set letter are skipped. No character set is switched, so line
        // drawing sent as letters would show as letters and fail the glyph test.
        if (b == '(' || b == ')') return i + 3;  // character set designation
        if (b == '7') { saved_row_ = row_; saved_col_ = col_; return i + 2; }
        if (b == '8') { move(saved_row_, saved_col_); return i + 2; }
        if (b == '=' || b == '>') return i + 2;  // keypad modes
        if (b == 'M') {                          // reverse index
            if (row_ > 0) --row_;
            return i + 2;
        }
        unknown.push_back(std::string("ESC ") + b);
        return i + 2;
    }

    int rows_, cols_;
    std::vector<Shown> cells_;
    int row_ = 0, col_ = 0, saved_row_ = 0, saved_col_ = 0;
    int top_ = 0, bottom_;
    bool wrap_ = false;
    int fg_ = -1, bg_ = -1;
    bool bold_ = false, reverse_ = false;
    char32_t last_ = U' ';
};

// The test screen: cells 0..255 hold every code (white on black), cells
// 256..511 an 'A' in every attribute, the rest blanks in attribute 0x1F.
ScreenCells test_screen() {
    // The tests find cells by the same numbering: code c is at row c / 80, column c % 80, and
    // attribute a at index 256 + a. Attribute 0x1F is index 287, which is row 3, column 47.
    ScreenCells cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i < 256) cells[i] = {static_cast<unsigned char>(i), 0x07};
        else if (i < 512) cells[i] = {'A', static_cast<unsigned char>(i - 256)};
        else cells[i] = {' ', 0x1F};
    }
    return cells;
}

// The quiet time starts anew after each chunk. End of file and a read error, which Linux reports
// on the master once the other side is closed, also end it with what has arrived so far.
std::string read_until_quiet(int fd, int quiet_ms = 300) {
    std::string out;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) return out;
        char buf[8192];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// Runs the backend in a child on a 80 x 25 pseudo-terminal of the given
// type, renders the test screen once and returns what the terminal shows.
MiniTerm render_on(const char* term) {
    int master = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    // The child gets the other side of the pseudo-terminal as its standard input, output and
    // error, already sized 25 x 80.
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        setenv("TERM", term, 1);
        setenv("LANG", "C.UTF-8", 1);
        int code = 0;
        try {
            TerminalBackend t(TerminalOptions{term, {}});
            ScreenCells cells = test_screen();
            RenderState st;
            st.cells = &cells;
            st.cursor_visible = false;
            st.pointer_visible = true;  // the mouse pointer on a blank at row 24
            st.pointer_row = 24;
            st.pointer_col = 0;
            t.render(st);
            // Waiting for a key keeps the backend alive and the screen up while the parent reads.
            // Without it the output of closing the backend would follow at once and mix with the
            // drawing.
            auto ev = t.poll_input(-1);
            code = ev && ev->key == 'q' ? 0 : 2;
        } catch (...) {
            code = 100;
        }
        // Ends the child without the exit handlers and buffered output copied from the test
        // process. The backend has already been destroyed at the end of the try block.
        _exit(code);
    }
    std::string out = read_until_quiet(master);
    MiniTerm mt(25, 80);
    // Fed before the 'q' is sent, so what the backend writes on closing does not disturb the
    // picture under test.
    mt.feed(out);
    if (write(master, "q", 1) != 1) ADD_FAILURE() << "cannot write to the terminal";
    // Drains the closing output first: a child blocked on a full terminal buffer would never exit,
    // and waitpid would hang.
    read_until_quiet(master, 100);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    // Status 2 means another key or none arrived, 100 an exception. This is an EXPECT, so the
    // screen is still returned for the caller's checks.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << term << " status " << status;
    return mt;
}

TEST(TerminalRender, EveryCodeShowsItsGlyph) {
    MiniTerm mt = render_on("xterm-256color");
    // The message is only evaluated on failure, when `unknown` has at least one entry, so front()
    // is valid.
    EXPECT_TRUE(mt.unknown.empty()) << mt.unknown.front();
    for (int code = 0; code < 256; ++code) {
        const Shown& s = mt.at(code / 80, code % 80);
        // Code 0 is expected as a blank instead of its table entry; the other 255 codes must match
        // the table.
        char32_t want = code == 0 ? U' ' : cp437_unicode[static_cast<std::size_t>(code)];
        EXPECT_EQ(static_cast<std::uint32_t>(s.ch), static_cast<std::uint32_t>(want)) << "code " << code;
    }
    // The last cell of the screen is drawn too.
    EXPECT_EQ(mt.at(24, 79).bg, 4);
    EXPECT_EQ(mt.at(24, 79).fg, 15);
}

TEST(TerminalRender, MousePointerIsItsCellWithColoursSwapped) {
    MiniTerm mt = render_on("xterm-256color");
    // Bright white on blue (0x1F) becomes blue on bright white.
    EXPECT_EQ(mt.at(24, 0).fg, 4);
    EXPECT_EQ(mt.at(24, 0).bg, 15);
    // The swap must be made in the colour numbers themselves; a cell sent with the reverse
    // attribute would fail here.
    EXPECT_FALSE(mt.at(24, 0).reverse);
    // The neighbour keeps its own colours, so the pointer covers exactly one cell.
    EXPECT_EQ(mt.at(24, 1).fg, 15);
    EXPECT_EQ(mt.at(24, 1).bg, 4);
}

TEST(TerminalRender, SixteenColoursInDosOrderOnA256ColourTerminal) {
    MiniTerm mt = render_on("xterm-256color");
    EXPECT_TRUE(mt.unknown.empty()) << mt.unknown.front();
    for (int attr = 0; attr < 256; ++attr) {
        int i = 256 + attr;
        const Shown& s = mt.at(i / 80, i % 80);
        int fg = ansi_from_dos_color(attr & 0x0F);
        // Bit 7 counts as background brightness, not as blinking: attribute 0x9F has background (9
        // & 7) | 8 = 9, the bright form of blue.
        int bg = ansi_from_dos_color(((attr >> 4) & 0x07) | ((attr & 0x80) ? 8 : 0));
        EXPECT_EQ(s.ch, U'A') << attr;
        EXPECT_FALSE(s.reverse) << attr;
        EXPECT_EQ(s.fg, fg) << "attribute " << attr;
        EXPECT_EQ(s.bg, bg) << "attribute " << attr;
    }
}

TEST(TerminalRender, EightColourTerminalShowsBrightForegroundsBold) {
    MiniTerm mt = render_on("xterm");
    EXPECT_TRUE(mt.unknown.empty()) << mt.unknown.front();
    for (int attr = 0; attr < 256; ++attr) {
        int i = 256 + attr;
        const Shown& s = mt.at(i / 80, i % 80);
        // Only the low three bits choose the colour; bit 3 must show as bold instead. Attribute
        // 0x1F is thus expected as white 7 on blue 4 in bold.
        EXPECT_EQ(s.fg, ansi_from_dos_color(attr & 0x07)) << "attribute " << attr;
        // Bit 7 leaves no trace in the expected colours here: 0x9F and 0x1F both have blue as
        // background.
        EXPECT_EQ(s.bg, ansi_from_dos_color((attr >> 4) & 0x07)) << "attribute " << attr;
        EXPECT_EQ(s.bold, (attr & 0x08) != 0) << "attribute " << attr;
        EXPECT_FALSE(s.reverse) << attr;
    }
}

}  // namespace
}  // namespace xb
