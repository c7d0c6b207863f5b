// HeadlessBackend: the console backend without a terminal.
//
// The same program runs on it as on the terminal: it keeps what the program
// last rendered, delivers scripted keys and mouse events, and runs on a
// VirtualClock. It is made for two threads: the program thread calls the
// Backend interface; a test thread sends input and reads the rendered
// screen. All shared state is under one mutex.
//
// Waiting: when the program asks for input and none is queued, it is
// "waiting" and blocks. A timed wait (INKEY(n), a timed poll) does not
// block: it advances the virtual clock by its timeout and returns nothing,
// unless the test asked to pause timed waits; then it blocks like an
// untimed one until input or release_timed_wait() arrives. A sleep (TONE,
// fades) only advances the clock.
//
// wait_until_waiting() returns once the program is waiting with nothing
// queued, or has ended (program_finished()). abort() makes every present
// and future wait throw xb::Quit{-1}, so a test can end a program stuck in
// a wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "runtime/console/backend.h"
#include "runtime/console/clock.h"

namespace xb {

struct HeadlessTone {
    double frequency = 0;
    double duration = 0;
};

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();

    // ---- Backend (program thread) -------------------------------------
    Clock& clock() override { return clock_; }
    void render(const RenderState& state) override;
    std::optional<InputEvent> poll_input(double timeout_seconds) override;
    void bell() override;
    void tone(double frequency, double duration_ticks) override;
    bool is_color() const override;
    bool has_mouse() const override;
    void set_palette(int dos_color, int red, int green, int blue) override;
    void reset_palette() override;

    // ---- test side (any thread) ---------------------------------------
    VirtualClock& virtual_clock() { return clock_; }
    const VirtualClock& virtual_clock() const { return clock_; }
    void set_color(bool on);
    void set_mouse(bool on);

    void send_key(int key);
    void send(const InputEvent& ev);
    void send_all(const std::vector<InputEvent>& events);

    // Blocks until the program waits with nothing queued or has ended;
    // false when real_timeout passed first.
    bool wait_until_waiting(std::chrono::milliseconds real_timeout = std::chrono::seconds(20));
    bool is_waiting() const;
    // Input sent and not yet taken by the program.
    int queued_input() const;

    // Timed waits block (true) or pass at once (false, the default).
    void pause_timed_waits(bool on);
    // Lets a paused timed wait run out.
    void release_timed_wait();

    // Called by whoever runs the program when it has ended.
    void program_finished();
    bool finished() const;
    void abort();

    // What the program last rendered.
    ScreenCells screen() const;
    int cursor_row() const;
    int cursor_col() const;
    bool cursor_visible() const;
    bool pointer_visible() const;
    int render_count() const;

    std::vector<HeadlessTone> tones() const;
    int bells() const;
    // Palette as set: levels 0..255 per DOS colour; reset() clears the flag.
    struct PaletteEntry {
        bool set = false;
        int red = 0, green = 0, blue = 0;
    };
    std::vector<PaletteEntry> palette() const;
    int palette_resets() const;

private:
    mutable std::mutex mu_;
    std::condition_variable cv_;
    VirtualClock clock_;
    std::deque<InputEvent> queue_;
    bool waiting_ = false;
    bool pause_timed_ = false;
    bool release_timed_ = false;
    bool finished_ = false;
    bool aborted_ = false;
    bool color_ = true;
    bool mouse_ = true;

    ScreenCells screen_{};
    RenderState shown_{};
    int renders_ = 0;
    std::vector<HeadlessTone> tones_;
    int bells_ = 0;
    std::vector<PaletteEntry> palette_ = std::vector<PaletteEntry>(16);
    int palette_resets_ = 0;
};

}  // namespace xb
