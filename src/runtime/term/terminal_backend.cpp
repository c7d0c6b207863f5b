/*
 * Shows the 25 x 80 cell screen through curses and turns raw bytes from standard input into input
 * events. The constructor saves the terminal settings, starts curses, prepares a reset sequence
 * and then installs the signal handlers; the destructor undoes this. render() copies the caller's
 * state and redraw() sends the cells that differ from what was last drawn, while poll_input()
 * loops between the decoder, poll() and read(). Signal handlers work on the file-level globals
 * alone: a resize or shutdown request is only noted there and acted on later in render() or
 * poll_input().
 */
#include "runtime/term/terminal_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "runtime/term/input_decoder.h"
#include "runtime/value/cp437.h"
#include "runtime/value/error.h"

#ifndef NCURSES_WIDECHAR
// Has to be defined before curses.h is read, or cchar_t, setcchar() and mvadd_wch() may not be
// declared.
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

namespace xb {

// The table swaps bit 0 with bit 2, and the bright bit 8 passes through: 12 gives low[4] = 1, or
// 8, so 9. The masks keep the index in range for any argument.
int ansi_from_dos_color(int dos) {
    static constexpr int low[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return low[dos & 7] | (dos & 8);
}

namespace {

// ---- what the signal handlers may touch (async-signal-safe only) ----------

termios g_saved_termios;
// Nonzero while g_saved_termios and g_reset hold valid data, which is what lets a handler use
// them. It also guards against a second backend.
volatile sig_atomic_t g_terminal_active = 0;
volatile sig_atomic_t g_resized = 0;
char g_reset[512];
std::size_t g_reset_len = 0;

// old_actions is sized and indexed by this array. A shutdown signal must be listed here too,
// because its old action is saved and restored only through this list.
constexpr int restoring_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// SIGHUP and SIGTERM end the program in order instead: the handler notes
// the signal and wakes the input wait through a pipe; the wait turns it
// into xb::Quit, so that the tables are closed (written, unlocked) on the
// way out. A second one while that runs ends at once like the others.
constexpr int shutdown_signals[] = {SIGTERM, SIGHUP};
// Nothing clears it once set, so each later poll_input() throws again, and shutdown_signal() still
// gives the signal after the backend is destroyed.
volatile sig_atomic_t g_shutdown_signal = 0;
// Read end, write end; -1 when not open. Created once and kept for later backends.
int g_wake_pipe[2] = {-1, -1};

// Clearing the flag first keeps a further signal from writing the reset sequence twice. write()
// and tcsetattr() are both allowed in a signal handler.
void restore_from_signal() {
    if (!g_terminal_active) return;
    g_terminal_active = 0;
    ssize_t ignored = write(STDOUT_FILENO, g_reset, g_reset_len);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
}

// The default action must be back before raise(), so that the process ends with the status of the
// signal itself. The signal is blocked while its handler runs, so the raised one takes effect on
// return.
extern "C" void on_fatal_signal(int sig) {
    restore_from_signal();
    signal(sig, SIG_DFL);
    raise(sig);
}

extern "C" void on_winch(int) { g_resized = 1; }

extern "C" void on_shutdown_signal(int sig) {
    if (g_shutdown_signal) {
        on_fatal_signal(sig);
        return;
    }
    // Set before the pipe is written, so that a wait woken by the byte finds the signal number.
    // The pipe does not block, so a full one cannot hang the handler.
    g_shutdown_signal = sig;
    if (g_wake_pipe[1] >= 0) {
        char c = 1;
        ssize_t ignored = write(g_wake_pipe[1], &c, 1);
        (void)ignored;
    }
}

// The status of an orderly end for a shutdown signal.
[[noreturn]] void quit_for_signal() { throw Quit{128 + g_shutdown_signal}; }

// Sends bytes past curses, after whatever stdio still holds. A short write goes on from where it
// stopped and an interrupted one is repeated; on another error the rest is dropped silently.
void write_all(const std::string& s) {
    std::fflush(stdout);
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

const char mouse_on[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
const char mouse_off[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
const char palette_reset[] = "\x1b]104\x07";

bool starts_with(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The notice of a terminal too small for the screen when the program gave none.
std::string plain_small_notice(int rows, int cols) {
    return std::to_string(cols) + " x " + std::to_string(rows) + " < 80 x 25";
}

}  // namespace

struct TerminalBackend::Impl {
    InputDecoder decoder;
    std::function<std::string(int, int)> small_notice;
    bool colors16 = false;
    bool color = false;
    bool mouse = false;
    bool palette_ok = false;
    bool palette_changed = false;
    bool small = false;
    // Key of what was last drawn in each cell. Real keys run from 0 to 65535, so -1 matches none
    // and forces a draw.
    std::vector<int> shown = std::vector<int>(screen_rows * screen_cols, -1);
    std::vector<bool> pair_ready = std::vector<bool>(260, false);
    // Own copy of the cells, because a resize redraws at a time when the caller's cells may no
    // longer exist.
    ScreenCells last_cells{};
    RenderState last_state{};
    bool have_state = false;
    struct sigaction old_actions[sizeof(restoring_signals) / sizeof(int)];
    struct sigaction old_int, old_winch;

    // Gives a curses pair for two ANSI colours, set up on first use. Ids start at 1 because pair 0
    // is the terminal's default. White 15 on blue 4 is 1 + 15 + 16 * 4 = 80 with 16 colours, and 1
    // + 7 + 8 * 4 = 40 with 8.
    short pair_for(int fg_ansi, int bg_ansi) {
        int id = colors16 ? 1 + fg_ansi + 16 * bg_ansi : 1 + (fg_ansi & 7) + 8 * (bg_ansi & 7);
        if (!pair_ready[static_cast<std::size_t>(id)]) {
            if (colors16) init_pair(static_cast<short>(id), static_cast<short>(fg_ansi), static_cast<short>(bg_ansi));
            else init_pair(static_cast<short>(id), static_cast<short>(fg_ansi & 7), static_cast<short>(bg_ansi & 7));
            pair_ready[static_cast<std::size_t>(id)] = true;
        }
        return static_cast<short>(id);
    }

    // Bits 0-3 of the attribute are the foreground, bits 4-6 the background, and bit 7 makes the
    // background bright. Character 0 is drawn as a blank, since it would end the text passed to
    // setcchar().
    void draw_cell(int r, int c, Cell cell) {
        wchar_t text[2] = {cell.ch == 0 ? L' ' : static_cast<wchar_t>(cp437_unicode[cell.ch]), 0};
        attr_t attrs = A_NORMAL;
        short pair = 0;
        int fg = cell.attr & 0x0F;
        int bg = (cell.attr >> 4) & 0x07;
        if (cell.attr & 0x80) bg |= 8;
        if (color) {
            // With 8 colours the pair drops both bright bits: bold replaces the foreground's, and
            // the background's is lost.
            pair = pair_for(ansi_from_dos_color(fg), ansi_from_dos_color(bg));
            if (!colors16 && (fg & 8)) attrs |= A_BOLD;
        } else {
            // Monochrome: dark text on a light background shows inverse.
            if ((bg & 7) > (fg & 7)) attrs |= A_REVERSE;
            if (fg & 8) attrs |= A_BOLD;
        }
        cchar_t cc;
        setcchar(&cc, text, attrs, pair, nullptr);
        mvadd_wch(r, c, &cc);
    }

    // Brings the terminal to last_state. Without force only changed cells are drawn, and a notice
    // already showing is left alone; with force everything is drawn anew, so the notice follows
    // the new size.
    void redraw(bool force) {
        if (!have_state) return;
        if (LINES < screen_rows || COLS < screen_cols) {
            if (!small || force) {
                erase();
                std::string notice = small_notice ? small_notice(LINES, COLS) : plain_small_notice(LINES, COLS);
                mvaddnstr(0, 0, notice.c_str(), COLS);
                curs_set(0);
                refresh();
            }
            small = true;
            return;
        }
        // Both steps belong together: erase() blanks the curses window, so a key left in shown
        // would keep an unchanged cell blank.
        if (small || force) {
            erase();
            std::fill(shown.begin(), shown.end(), -1);
            small = false;
        }
        const RenderState& st = last_state;
        for (int r = 0; r < screen_rows; ++r)
            for (int c = 0; c < screen_cols; ++c) {
                auto i = static_cast<std::size_t>(r * screen_cols + c);
                Cell cell = last_cells[i];
                // The mouse pointer swaps the two colours of its cell: 0x1F becomes 0xF1. This
                // changes the key as well, so the cell redraws itself once the pointer has moved
                // on.
                if (st.pointer_visible && r == st.pointer_row && c == st.pointer_col)
                    cell.attr = static_cast<unsigned char>(((cell.attr & 0x0F) << 4) | (cell.attr >> 4));
                int key = cell.ch | (cell.attr << 8);
                if (shown[i] == key) continue;
                shown[i] = key;
                draw_cell(r, c, cell);
            }
        // Comes after the cells, because drawing each one moves the curses cursor.
        curs_set(st.cursor_visible ? 1 : 0);
        move(st.cursor_row, st.cursor_col);
        refresh();
    }

    // Called from normal code, never from the handler, as curses is not signal-safe. The flag is
    // cleared first, so a resize arriving meanwhile is handled next time. If the size cannot be
    // read, the old one stays and the screen is still repainted.
    void handle_resize() {
        g_resized = 0;
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            resizeterm(ws.ws_row, ws.ws_col);
        redraw(true);
    }
};

TerminalBackend::TerminalBackend(TerminalOptions options) : impl_(std::make_unique<Impl>()) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("standard input and output must be a terminal");
    // Must come before tcgetattr(), which would otherwise overwrite the saved settings with the
    // raw ones of the backend in use.
    if (g_terminal_active) throw std::runtime_error("the terminal is in use already");
    if (tcgetattr(STDIN_FILENO, &g_saved_termios) != 0)
        throw std::runtime_error("cannot read the terminal settings");

    // The locale has to be set before initscr(), as curses picks its output encoding from it. When
    // the user's locale is not UTF-8, only the character type is switched.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    if (!initscr()) throw std::runtime_error("cannot set up the terminal");
    raw();
    noecho();
    nonl();
    // Key sequences are left to InputDecoder, which gets its bytes from read() rather than from
    // curses.
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    Impl& m = *impl_;
    // COLORS and COLOR_PAIRS are known only after start_color().
    if (has_colors() && start_color() == OK) {
        m.color = COLORS >= 8;
        // The highest id pair_for() makes with 16 colours is 1 + 15 + 16 * 15 = 256, so 257 pairs,
        // counting pair 0, are not exceeded.
        m.colors16 = COLORS >= 16 && COLOR_PAIRS > 257;
    }
    impl_->small_notice = std::move(options.small_notice);
    const std::string& term = options.term;
    m.mouse = starts_with(term, "xterm") || starts_with(term, "screen") || starts_with(term, "tmux") ||
              starts_with(term, "rxvt") || tigetstr(const_cast<char*>("kmous")) != nullptr;
    m.palette_ok = m.color && (can_change_color() || starts_with(term, "xterm"));
    refresh();

    // The reset sequence the signal handlers write.
    std::string reset = mouse_off;
    if (m.palette_ok) reset += palette_reset;
    reset += "\x1b[0m\x1b[?25h";
    char* rmcup = tigetstr(const_cast<char*>("rmcup"));
    // tigetstr() gives null for a capability the terminal lacks and -1 for a name that is no
    // string capability; neither may be appended.
    if (rmcup && rmcup != reinterpret_cast<char*>(-1)) reset += rmcup;
    reset += "\r\n";
    g_reset_len = std::min(reset.size(), sizeof g_reset);
    std::memcpy(g_reset, reset.data(), g_reset_len);
    // Set only when the reset bytes and their length are complete, and before the handlers that
    // read them are installed.
    g_terminal_active = 1;

    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_fatal_signal;
    for (std::size_t i = 0; i < std::size(restoring_signals); ++i)
        sigaction(restoring_signals[i], &sa, &m.old_actions[i]);
    // If the pipe cannot be made, both ends are -1: the handler skips its write and poll_input()
    // watches standard input alone.
    if (g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
    struct sigaction stop {};
    sigemptyset(&stop.sa_mask);
    // Must follow the loop above, which would put on_fatal_signal back for these two. Their old
    // actions are not fetched here, since that would yield on_fatal_signal.
    stop.sa_handler = on_shutdown_signal;
    for (int sig : shutdown_signals) sigaction(sig, &stop, nullptr);  // restored with restoring_signals
    struct sigaction ign {};
    sigemptyset(&ign.sa_mask);
    ign.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ign, &m.old_int);
    struct sigaction winch {};
    sigemptyset(&winch.sa_mask);
    winch.sa_handler = on_winch;
    sigaction(SIGWINCH, &winch, &m.old_winch);

    if (m.mouse) write_all(mouse_on);
}

// The active flag falls only after the settings are back, so a fatal signal during the teardown
// still restores the terminal. The old signal actions return last.
TerminalBackend::~TerminalBackend() {
    Impl& m = *impl_;
    std::string out;
    if (m.mouse) out += mouse_off;
    if (m.palette_changed) out += palette_reset;
    write_all(out);
    curs_set(1);
    endwin();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
    g_terminal_active = 0;
    for (std::size_t i = 0; i < std::size(restoring_signals); ++i)
        sigaction(restoring_signals[i], &m.old_actions[i], nullptr);
    sigaction(SIGINT, &m.old_int, nullptr);
    sigaction(SIGWINCH, &m.old_winch, nullptr);
}

void TerminalBackend::render(const RenderState& state) {
    Impl& m = *impl_;
    if (g_resized) m.handle_resize();
    // A state without cells keeps the previous ones. The pointer in last_state is then turned to
    // the own copy, so it never refers to the caller's memory.
    if (state.cells) m.last_cells = *state.cells;
    m.last_state = state;
    m.last_state.cells = &m.last_cells;
    m.have_state = true;
    m.redraw(false);
}

// A negative timeout waits without limit and 0 only looks; nullopt means the time ran out. The
// deadline is fixed once, so interrupted waits and dropped events do not prolong it.
std::optional<InputEvent> TerminalBackend::poll_input(double timeout_seconds) {
    Impl& m = *impl_;
    constexpr int esc_timeout_ms = 50;
    double deadline = clock_.now() + (timeout_seconds > 0 ? timeout_seconds : 0);
    for (;;) {
        if (auto ev = m.decoder.next()) {
            // What is typed or clicked while the notice of a too small
            // terminal hides the screen acts on nothing the user saw: dropped.
            if (m.small) continue;
            return ev;
        }
        int wait_ms;
        bool for_sequence = m.decoder.pending();
        if (for_sequence) {
            // The Esc timeout replaces the caller's here, so even a call with timeout 0 can take
            // 50 ms while a sequence is unfinished.
            wait_ms = esc_timeout_ms;
        } else if (timeout_seconds < 0) {
            wait_ms = -1;
        } else {
            double left = deadline - clock_.now();
            // Rounds up, or the wait would end before the deadline: 2.3 ms left gives 3.299, so 3.
            wait_ms = left > 0 ? static_cast<int>(left * 1000.0 + 0.999) : 0;
        }
        if (g_resized) m.handle_resize();
        // A signal landing between this check and poll() would go unseen by both; the byte in the
        // wake pipe makes poll() return at once.
        if (g_shutdown_signal) quit_for_signal();
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
        int r = ::poll(p, g_wake_pipe[0] >= 0 ? 2 : 1, wait_ms);
        if (g_shutdown_signal) quit_for_signal();
        if (r < 0) {
            if (errno == EINTR) continue;
            throw Error(ErrorClass::Misc, "terminal input failed");
        }
        if (r == 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (r != 0) continue;
            // No further bytes came in time, so the decoder must settle what it holds. That may
            // yield no event, and then the loop goes on to wait for the rest of the caller's time.
            if (for_sequence) {
                if (auto ev = m.decoder.expire(); ev && !m.small) return ev;
                continue;
            }
            return std::nullopt;
        }
        char buf[4096];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            // A hung-up terminal reads EIO for ever: end the program the
            // normal way rather than raise an error every wait would repeat.
            if (errno == EIO) throw Quit{1};
            throw Error(ErrorClass::Misc, "terminal input failed");
        }
        if (n == 0) throw Quit{1};  // the terminal went away
        m.decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    }
}

void TerminalBackend::bell() {
    beep();
    refresh();
}

int TerminalBackend::shutdown_signal() { return g_shutdown_signal; }

bool TerminalBackend::is_color() const { return impl_->color; }
bool TerminalBackend::has_mouse() const { return impl_->mouse; }
// The terminal's size as curses last learned it, which need not be 25 x 80.
int TerminalBackend::rows() const { return LINES; }
int TerminalBackend::cols() const { return COLS; }

// Colour 4 with 170, 0, 0 sends index 1 and rgb:aa/00/00. Other colour numbers are ignored, and
// each component is cut to its low 8 bits.
void TerminalBackend::set_palette(int dos_color, int red, int green, int blue) {
    Impl& m = *impl_;
    if (!m.palette_ok || dos_color < 0 || dos_color > 15) return;
    char seq[64];
    std::snprintf(seq, sizeof seq, "\x1b]4;%d;rgb:%02x/%02x/%02x\x07", ansi_from_dos_color(dos_color),
                  red & 0xFF, green & 0xFF, blue & 0xFF);
    write_all(seq);
    m.palette_changed = true;
}

// Clearing the flag spares the destructor a second reset.
void TerminalBackend::reset_palette() {
    Impl& m = *impl_;
    if (!m.palette_changed) return;
    write_all(palette_reset);
    m.palette_changed = false;
}

}  // namespace xb
