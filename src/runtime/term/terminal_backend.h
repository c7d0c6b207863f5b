// TerminalBackend: the console on a real UTF-8 terminal, through ncursesw.
//
// Opening it puts the terminal in raw mode (Ctrl-C, Ctrl-Z, Ctrl-S, Ctrl-Q
// are keys), switches to the alternate screen and asks for xterm mouse
// reports of presses and motion in SGR form (modes 1003 and 1006). Input is
// parsed here (input_decoder.h) with an Esc timeout of 50 ms.
//
// Output: the 25 x 80 cells at the top-left of the terminal, CP437 shown as
// Unicode (the glyphs of 1-31 and 127 included), DOS colours mapped to the
// terminal's ANSI order, only changed cells sent. A terminal smaller than
// 80 x 25 shows a one-line notice instead and the screen returns once it is
// large enough again. The palette is set with OSC 4 where the terminal
// takes it and restored with OSC 104.
//
// The terminal is restored on every way out: the destructor, SIGTERM,
// SIGHUP, SIGQUIT and the crash signals (the handler only restores the
// saved termios and writes a prepared reset sequence, then re-raises the
// signal). SIGINT is ignored. When the terminal goes away (end of input, a
// hang-up) a wait throws xb::Quit{1}. At most one TerminalBackend exists at
// a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/console/backend.h"
#include "runtime/console/clock.h"

namespace xb {

// What the program passes in: the terminal type (its TERM setting, which
// tells whether the terminal reports the mouse and takes a palette) and the
// one-line notice shown while the terminal is smaller than the screen.
struct TerminalOptions {
    std::string term;
    // Notice text for a terminal of rows x cols; empty: "cols x rows < 80 x 25".
    std::function<std::string(int rows, int cols)> small_notice;
};

class TerminalBackend final : public Backend {
public:
    // Throws std::runtime_error when standard input or output is not a
    // terminal or the terminal cannot be set up.
    explicit TerminalBackend(TerminalOptions options = {});
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    Clock& clock() override { return clock_; }
    void render(const RenderState& state) override;
    std::optional<InputEvent> poll_input(double timeout_seconds) override;
    void bell() override;
    bool is_color() const override;
    bool has_mouse() const override;
    void set_palette(int dos_color, int red, int green, int blue) override;
    void reset_palette() override;
    int rows() const override;
    int cols() const override;

    // SIGHUP or SIGTERM asked the program to end (0: none). The next input
    // wait then throws xb::Quit{128 + signal}, so the program closes its
    // tables in order; its caller re-raises the signal once the terminal
    // is restored.
    static int shutdown_signal();

private:
    struct Impl;
    RealClock clock_;
    std::unique_ptr<Impl> impl_;
};

// ANSI colour number of a DOS colour number (0..15): DOS 1 blue is ANSI 4,
// DOS 4 red is ANSI 1, ...; bright colours stay bright.
int ansi_from_dos_color(int dos);

}  // namespace xb
