/*
 * Hands scripted input to a program and records what it draws and sounds, with every wait under
 * the control of a second thread. poll_input() takes events from queue_ or blocks on cv_;
 * send_all(), release_timed_wait() and abort() change the state it waits for and notify it. The
 * same condition variable wakes wait_until_waiting(), so both sides use notify_all(). Getters
 * return copies made under mu_, which stay valid while the program goes on rendering.
 */
#include "runtime/term/headless_backend.h"

#include "runtime/value/error.h"

namespace xb {

HeadlessBackend::HeadlessBackend() { shown_.cells = &screen_; }

void HeadlessBackend::render(const RenderState& state) {
    std::lock_guard lock(mu_);
    // The cells are copied because the pointer is the caller's. A state without cells keeps the
    // earlier picture, and shown_.cells is then set back to screen_, as the assignment has
    // overwritten it.
    if (state.cells) screen_ = *state.cells;
    shown_ = state;
    shown_.cells = &screen_;
    ++renders_;
}

std::optional<InputEvent> HeadlessBackend::poll_input(double timeout) {
    std::unique_lock lock(mu_);
    // Tested before the queue, so an abort wins over input still queued.
    if (aborted_) throw Quit{-1};
    if (!queue_.empty()) {
        InputEvent ev = queue_.front();
        queue_.pop_front();
        return ev;
    }
    if (timeout == 0) return std::nullopt;
    // Zero only polls, a positive timeout is a timed wait, and a negative one waits without limit.
    bool timed = timeout > 0;
    if (timed && !pause_timed_) {
        clock_.advance(timeout);
        return std::nullopt;
    }
    waiting_ = true;
    // Drops a release that came before this wait began; otherwise it would end the new wait at
    // once.
    release_timed_ = false;
    cv_.notify_all();
    cv_.wait(lock, [&] { return aborted_ || !queue_.empty() || (timed && release_timed_); });
    waiting_ = false;
    if (aborted_) throw Quit{-1};
    if (!queue_.empty()) {
        InputEvent ev = queue_.front();
        queue_.pop_front();
        return ev;
    }
    release_timed_ = false;
    // Only a released timed wait gets here. The clock moves by the full timeout, as if it had run
    // out: a paused wait of 5 seconds adds 5.
    clock_.advance(timeout);
    return std::nullopt;
}

void HeadlessBackend::bell() {
    std::lock_guard lock(mu_);
    ++bells_;
}

void HeadlessBackend::tone(double frequency, double duration_ticks) {
    {
        std::lock_guard lock(mu_);
        tones_.push_back({frequency, duration_ticks});
    }
    // Called after the lock's block has ended, since bell() locks mu_ itself and a std::mutex
    // cannot be locked twice by one thread. High tones thus count in both tones_ and bells_.
    if (frequency >= 800) bell();
}

bool HeadlessBackend::is_color() const {
    std::lock_guard lock(mu_);
    return color_;
}

bool HeadlessBackend::has_mouse() const {
    std::lock_guard lock(mu_);
    return mouse_;
}

void HeadlessBackend::set_palette(int dos_color, int red, int green, int blue) {
    std::lock_guard lock(mu_);
    if (dos_color < 0 || dos_color > 15) return;
    palette_[static_cast<std::size_t>(dos_color)] = {true, red, green, blue};
}

void HeadlessBackend::reset_palette() {
    std::lock_guard lock(mu_);
    for (auto& p : palette_) p = PaletteEntry{};
    ++palette_resets_;
}

void HeadlessBackend::set_color(bool on) {
    std::lock_guard lock(mu_);
    color_ = on;
}

void HeadlessBackend::set_mouse(bool on) {
    std::lock_guard lock(mu_);
    mouse_ = on;
}

void HeadlessBackend::send_key(int key) {
    InputEvent ev;
    ev.key = key;
    send(ev);
}

void HeadlessBackend::send(const InputEvent& ev) { send_all({ev}); }

void HeadlessBackend::send_all(const std::vector<InputEvent>& events) {
    std::lock_guard lock(mu_);
    // The whole batch goes in under one lock, so the program cannot run between two of its events.
    for (const auto& ev : events) queue_.push_back(ev);
    // The program has input now; it is no longer waiting even before it wakes.
    if (!events.empty()) waiting_ = false;
    cv_.notify_all();
}

bool HeadlessBackend::wait_until_waiting(std::chrono::milliseconds real_timeout) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, real_timeout,
                        [&] { return finished_ || (waiting_ && queue_.empty()); });
}

bool HeadlessBackend::is_waiting() const {
    std::lock_guard lock(mu_);
    return waiting_ && queue_.empty();
}

int HeadlessBackend::queued_input() const {
    std::lock_guard lock(mu_);
    return static_cast<int>(queue_.size());
}

void HeadlessBackend::pause_timed_waits(bool on) {
    std::lock_guard lock(mu_);
    pause_timed_ = on;
}

void HeadlessBackend::release_timed_wait() {
    std::lock_guard lock(mu_);
    release_timed_ = true;
    // Cleared here rather than by the woken thread, so that a wait_until_waiting() called next
    // does not return for the wait just released.
    waiting_ = false;
    cv_.notify_all();
}

void HeadlessBackend::program_finished() {
    std::lock_guard lock(mu_);
    finished_ = true;
    waiting_ = false;
    cv_.notify_all();
}

bool HeadlessBackend::finished() const {
    std::lock_guard lock(mu_);
    return finished_;
}

void HeadlessBackend::abort() {
    std::lock_guard lock(mu_);
    // Stays set for good: later polls throw at their first test.
    aborted_ = true;
    cv_.notify_all();
}

ScreenCells HeadlessBackend::screen() const {
    std::lock_guard lock(mu_);
    return screen_;
}

int HeadlessBackend::cursor_row() const {
    std::lock_guard lock(mu_);
    return shown_.cursor_row;
}

int HeadlessBackend::cursor_col() const {
    std::lock_guard lock(mu_);
    return shown_.cursor_col;
}

bool HeadlessBackend::cursor_visible() const {
    std::lock_guard lock(mu_);
    return shown_.cursor_visible;
}

bool HeadlessBackend::pointer_visible() const {
    std::lock_guard lock(mu_);
    return shown_.pointer_visible;
}

int HeadlessBackend::render_count() const {
    std::lock_guard lock(mu_);
    return renders_;
}

std::vector<HeadlessTone> HeadlessBackend::tones() const {
    std::lock_guard lock(mu_);
    return tones_;
}

int HeadlessBackend::bells() const {
    std::lock_guard lock(mu_);
    return bells_;
}

std::vector<HeadlessBackend::PaletteEntry> HeadlessBackend::palette() const {
    std::lock_guard lock(mu_);
    return palette_;
}

int HeadlessBackend::palette_resets() const {
    std::lock_guard lock(mu_);
    return palette_resets_;
}

}  // namespace xb
