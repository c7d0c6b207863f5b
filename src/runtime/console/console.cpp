/*
 * Keeps the screen as an array of cells and the keyboard as a bounded queue, with a backend that
 * shows the one and feeds the other. Drawing ends in put, which marks the console dirty; render
 * hands the state to the backend, and waits flush first so the user sees the current screen. Input
 * runs the other way: pump polls, take_event turns events into queued keys, and read_key_opt
 * removes them. wait_key builds on that and runs the handlers bound to keys. Deadlines are
 * measured on the backend's clock.
 */
#include "runtime/console/console.h"

#include <algorithm>
#include <cctype>

#include "runtime/value/cp437.h"
#include "runtime/value/error.h"

namespace xb {

namespace {

// The backend of a console that has none: draws nowhere, never has input,
// runs on virtual time. A wait for ever could never end, so it is an error.
class NullBackend final : public Backend {
public:
    Clock& clock() override { return clock_; }
    void render(const RenderState&) override {}
    std::optional<InputEvent> poll_input(double timeout) override {
        if (timeout < 0) throw Error(ErrorClass::Misc, "no input");
        // Virtual time moves on by the whole timeout; without this the deadline loops in
        // read_key_opt and mouse_held would make no progress.
        clock_.advance(timeout);
        return std::nullopt;
    }
    void bell() override {}
    bool is_color() const override { return true; }
    bool has_mouse() const override { return false; }
    void set_palette(int, int, int, int) override {}
    void reset_palette() override {}

private:
    VirtualClock clock_;
};

constexpr const char* default_color = "W/N,N/W,N,N,N/W";
constexpr std::size_t color_cache_limit = 256;

bool on_screen(int row, int col) {
    return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols;
}

// Clamps a rectangle to the screen; false when nothing of it is left.
bool clip(int& top, int& left, int& bottom, int& right) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, screen_rows - 1);
    right = std::min(right, screen_cols - 1);
    return top <= bottom && left <= right;
}


}  // namespace

Console::Console(Settings& settings, Backend* backend) : settings_(settings), backend_(backend) {
    // Without a backend the console creates and owns a NullBackend; a backend passed in is used
    // but not owned.
    if (!backend_) {
        own_backend_ = std::make_unique<NullBackend>();
        backend_ = own_backend_.get();
    }
    // The default string names all five slots, so each has an attribute before a partial string
    // relies on the old value.
    set_color(default_color);
}

Console::~Console() = default;

// ---- screen ----------------------------------------------------------------

Cell Console::cell(int row, int col) const {
    // Reading off the screen yields a default blank cell instead of failing.
    if (!on_screen(row, col)) return Cell{};
    return cells_[static_cast<std::size_t>(row * screen_cols + col)];
}

std::string Console::row_text(int row) const {
    std::string s;
    if (row < 0 || row >= screen_rows) return s;
    s.reserve(screen_cols);
    for (int c = 0; c < screen_cols; ++c) s += static_cast<char>(cell(row, c).ch);
    return s;
}

void Console::put(int row, int col, unsigned char ch, std::uint8_t attr) {
    // Clipping happens per cell, so callers may draw text and boxes that are partly off the
    // screen.
    if (!on_screen(row, col)) return;
    Cell& cell = cells_[static_cast<std::size_t>(row * screen_cols + col)];
    // An unchanged cell does not set dirty_, so redrawing the same content causes no render.
    if (cell.ch != ch || cell.attr != attr) {
        cell.ch = ch;
        cell.attr = attr;
        dirty_ = true;
    }
}

void Console::put_text(int row, int col, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
        put(row, col + static_cast<int>(i), static_cast<unsigned char>(text[i]), attr);
}

void Console::say(int row, int col, std::string_view text, ColorSlot slot) {
    say_attr(row, col, text, attr(slot));
}

void Console::say_attr(int row, int col, std::string_view text, std::uint8_t a) {
    put_text(row, col, text, a);
    // The position may end off the screen: five characters at column 78 write two cells and leave
    // col_ at 83. render clamps the cursor it shows, and out wraps before its next character.
    set_pos(row, col + static_cast<int>(text.size()));
}

void Console::newline() {
    col_ = 0;
    // On the last row the screen scrolls up by one and the position stays on that row.
    if (row_ >= screen_rows - 1) {
        scroll(0, 0, screen_rows - 1, screen_cols - 1, 1);
        row_ = screen_rows - 1;
    } else {
        ++row_;
    }
    dirty_ = true;
}

void Console::out(std::string_view text) {
    // set_pos accepts any position, so it is brought back here. A column beyond the right edge is
    // left alone, because the loop below turns it into a line break.
    if (row_ < 0) row_ = 0;
    if (row_ >= screen_rows) row_ = screen_rows - 1;
    if (col_ < 0) col_ = 0;
    for (char raw : text) {
        auto ch = static_cast<unsigned char>(raw);
        if (ch == '\n') {
            newline();
            continue;
        }
        if (ch == '\r') {
            col_ = 0;
            continue;
        }
        // The wrap waits for the next character: 80 characters from column 0 leave col_ at 80 on
        // the same row, and the 81st starts a new one.
        if (col_ >= screen_cols) newline();
        put(row_, col_, ch, attr());
        ++col_;
    }
    dirty_ = true;
}

void Console::qout(std::string_view text) {
    newline();
    out(text);
}

void Console::clear_screen() {
    fill_attr(0, 0, screen_rows - 1, screen_cols - 1, attr(), ' ');
    set_pos(0, 0);
}

void Console::clear_to(int top, int left, int bottom, int right) {
    fill_attr(top, left, bottom, right, attr(), ' ');
    set_pos(top, left);
}

void Console::draw_box(int top, int left, int bottom, int right, std::string_view frame,
                       std::uint8_t a) {
    if (bottom < top || right < left) return;
    // The frame runs clockwise from the top left corner: 0 to 2 the top, 3 the right side, 4 to 6
    // the bottom from right to left, 7 the left side, 8 the filling. Characters missing from a
    // short frame are drawn as blanks.
    auto f = [&](std::size_t i) -> unsigned char {
        return i < frame.size() ? static_cast<unsigned char>(frame[i]) : ' ';
    };
    put(top, left, f(0), a);
    for (int c = left + 1; c < right; ++c) put(top, c, f(1), a);
    if (right > left) put(top, right, f(2), a);
    for (int r = top + 1; r < bottom; ++r) {
        put(r, left, f(7), a);
        if (right > left) put(r, right, f(3), a);
    }
    if (bottom > top) {
        put(bottom, left, f(6), a);
        for (int c = left + 1; c < right; ++c) put(bottom, c, f(5), a);
        if (right > left) put(bottom, right, f(4), a);
    }
    // The inside is filled when a ninth character is given and there is an inside; with eight
    // characters what stood there remains.
    if (frame.size() >= 9 && bottom - top >= 2 && right - left >= 2)
        fill_attr(top + 1, left + 1, bottom - 1, right - 1, a, f(8));
    set_pos(top + 1, left + 1);
}

void Console::box(int top, int left, int bottom, int right, std::string_view frame, ColorSlot slot) {
    draw_box(top, left, bottom, right, frame, attr(slot));
}

void Console::box_attr(int top, int left, int bottom, int right, std::string_view frame,
                       std::uint8_t a) {
    draw_box(top, left, bottom, right, frame, a);
}

// Without ch each cell keeps its character and just the attribute changes.
void Console::fill_attr(int top, int left, int bottom, int right, std::uint8_t a,
                        std::optional<unsigned char> ch) {
    if (!clip(top, left, bottom, right)) return;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) put(r, c, ch ? *ch : cell(r, c).ch, a);
}

void Console::scroll(int top, int left, int bottom, int right, int n) {
    if (!clip(top, left, bottom, right)) return;
    int height = bottom - top + 1;
    // A shift of zero, or of at least the full height, leaves no row to keep, so the rectangle is
    // blanked.
    if (n == 0 || n >= height || -n >= height) {
        fill_attr(top, left, bottom, right, attr(), ' ');
        return;
    }
    if (n > 0) {
        // Going from the top down reads each source row before it is overwritten. With rows 0 to
        // 24 and n = 1, rows 1 to 24 move to 0 to 23 and row 24 is blanked.
        for (int r = top; r <= bottom - n; ++r)
            for (int c = left; c <= right; ++c) {
                Cell from = cell(r + n, c);
                put(r, c, from.ch, from.attr);
            }
        fill_attr(bottom - n + 1, left, bottom, right, attr(), ' ');
    } else {
        int m = -n;
        // Moving down needs the opposite order, from the bottom up, or the first row copied would
        // repeat itself through the rectangle.
        for (int r = bottom; r >= top + m; --r)
            for (int c = left; c <= right; ++c) {
                Cell from = cell(r - m, c);
                put(r, c, from.ch, from.attr);
            }
        fill_attr(top, left, top + m - 1, right, attr(), ' ');
    }
}

std::string Console::save_screen(int top, int left, int bottom, int right) const {
    std::string image;
    // The image carries no size or place, just two bytes per cell, row by row. restore_screen
    // clips in the same way, so the same rectangle must be given there for the bytes to meet their
    // cells. A full screen takes 25 * 80 * 2 = 4000 bytes.
    if (!clip(top, left, bottom, right)) return image;
    image.reserve(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1) * 2));
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            Cell cl = cell(r, c);
            image += static_cast<char>(cl.ch);
            image += static_cast<char>(cl.attr);
        }
    return image;
}

void Console::restore_screen(int top, int left, int bottom, int right, std::string_view image) {
    if (!clip(top, left, bottom, right)) return;
    std::size_t i = 0;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            // An image that is too short restores the cells it covers and leaves the rest as they
            // are.
            if (i + 2 > image.size()) return;
            put(r, c, static_cast<unsigned char>(image[i]), static_cast<std::uint8_t>(image[i + 1]));
            i += 2;
        }
}

void Console::set_pos(int row, int col) {
    if (row != row_ || col != col_) dirty_ = true;
    row_ = row;
    col_ = col;
}

bool Console::set_cursor(bool on) {
    bool old = cursor_on_;
    if (on != cursor_on_) dirty_ = true;
    cursor_on_ = on;
    // The old state is returned so that a caller can set it again afterwards.
    return old;
}

// ---- colours ---------------------------------------------------------------

const ColorSlots& Console::parsed(std::string_view text) {
    std::string key(text);
    auto it = color_cache_.find(key);
    if (it != color_cache_.end()) return it->second;
    // Clearing ends every reference returned earlier, so a result of parsed must be used up before
    // parsed is called again.
    if (color_cache_.size() >= color_cache_limit) color_cache_.clear();
    return color_cache_.emplace(std::move(key), parse_color_string(text)).first->second;
}

std::string Console::set_color(std::string_view text) {
    std::string old = color_text_;
    const ColorSlots& s = parsed(text);
    for (int i = 0; i < color_slot_count; ++i)
        if (s[i]) slots_[i] = *s[i];
    // The string is stored whole, though slots it leaves empty keep their attribute. Setting the
    // returned old text again therefore affects just the slots which that text names.
    color_text_ = std::string(text);
    return old;
}

std::uint8_t Console::attr_of(std::string_view text, ColorSlot slot) {
    const ColorSlots& s = parsed(text);
    auto i = static_cast<int>(slot);
    // A slot the text leaves empty falls back to the current attribute; slots_ itself is not
    // changed.
    return s[i] ? *s[i] : slots_[i];
}

// ---- keyboard --------------------------------------------------------------

bool Console::push_key(int key) {
    // When the type-ahead is full the key is refused, and the caller learns it from false.
    if (typeahead_.size() >= static_cast<std::size_t>(typeahead_size)) return false;
    typeahead_.push_back(key);
    return true;
}

void Console::take_event(const InputEvent& ev) {
    if (ev.kind == InputEvent::Kind::Key) {
        // Quit is thrown before the key is queued, so Alt-C takes effect even behind unread keys.
        // With cancel off it is queued like any other key.
        if (ev.alt_c && settings_.cancel) throw Quit{1};
        push_key(ev.key);
        return;
    }
    const MouseInput& m = ev.mouse;
    // Buttons and pointer follow each event taken here, even one whose mask is not wanted and
    // which queues no key; mouse_held relies on this.
    mouse_buttons_now_ = m.buttons;
    set_pointer(m.row, m.col);
    if ((m.mask & mouse_events_) != 0) {
        // The event is recorded only with its key, so the record a reader
        // of key 255 finds belongs to that click or a later one.
        if (push_key(key::mouse)) mouse_event_ = MouseEvent{m.row, m.col, m.buttons, m.mask};
    }
}

bool Console::pump(double timeout) {
    auto before = typeahead_.size();
    // Input beyond a full type-ahead stays with the backend instead of
    // being dropped.
    if (typeahead_.size() >= static_cast<std::size_t>(typeahead_size)) return true;
    // The first poll may wait for the timeout; the loop below then collects what else is ready
    // without waiting. An event that queues no key can end the wait early with false, so callers
    // check their own deadline.
    auto ev = backend_->poll_input(timeout);
    if (!ev) return false;
    take_event(*ev);
    while (typeahead_.size() < static_cast<std::size_t>(typeahead_size)) {
        auto more = backend_->poll_input(0);
        if (!more) break;
        take_event(*more);
    }
    return typeahead_.size() > before;
}

int Console::read_key(std::optional<double> seconds) {
    // The result 0 stands both for no key and for a key with code 0; read_key_opt tells the two
    // apart.
    auto key = read_key_opt(seconds);
    return key ? *key : 0;
}

std::optional<int> Console::read_key_opt(std::optional<double> seconds) {
    auto pop = [this]() {
        int k = typeahead_.front();
        typeahead_.pop_front();
        last_key_ = k;
        return k;
    };
    if (!typeahead_.empty()) return pop();
    // No value or a negative one just looks once, 0 waits for ever, and a positive value is the
    // limit in seconds.
    if (!seconds || *seconds < 0) {
        pump(0);
        if (!typeahead_.empty()) return pop();
        return std::nullopt;
    }
    bool forever = *seconds == 0;
    double deadline = clock().now() + *seconds;
    for (;;) {
        // Flushed on each pass, because a mouse move taken by pump may have moved the visible
        // pointer.
        flush();
        if (forever) {
            pump(-1);
        } else {
            // The rest is worked out from the fixed deadline, so events without a key do not
            // prolong the wait: a 2 second wait disturbed after 0.5 goes on for 1.5.
            double remaining = deadline - clock().now();
            pump(remaining > 0 ? remaining : 0);
        }
        if (!typeahead_.empty()) return pop();
        // The queue is checked before the deadline, so a key that arrives at the last moment is
        // still returned.
        if (!forever && clock().now() >= deadline) return std::nullopt;
    }
}

int Console::inkey(std::optional<double> seconds) { return read_key(seconds); }

int Console::next_key() {
    if (typeahead_.empty()) pump(0);
    // The key stays in the queue and last_key_ is unchanged; this is a look ahead, not a read.
    return typeahead_.empty() ? 0 : typeahead_.front();
}

void Console::keyboard(std::string_view text) {
    // Take what the backend holds so that it is replaced like the rest;
    // bounded, so a stream of input cannot keep this loop going.
    for (int i = 0; i < 4 * typeahead_size; ++i) {
        auto ev = backend_->poll_input(0);
        if (!ev) break;
        // Other input is discarded here, but Alt-C still ends the program when cancel is on.
        if (ev->kind == InputEvent::Kind::Key && ev->alt_c && settings_.cancel) throw Quit{1};
    }
    typeahead_.clear();
    // Text longer than the type-ahead loses its tail, since push_key refuses what does not fit.
    for (char c : text) push_key(static_cast<unsigned char>(c));
}

int Console::wait_key(const WaitContext& ctx, double seconds) {
    bool forever = seconds <= 0;
    double deadline = clock().now() + seconds;
    for (;;) {
        std::optional<double> wait = 0.0;
        if (!forever) {
            double remaining = deadline - clock().now();
            // An expired wait must return here: passed on as 0 it would mean waiting for ever to
            // read_key_opt.
            if (remaining <= 0) return 0;
            wait = remaining;
        }
        auto key = read_key_opt(wait);
        if (!key) return 0;
        int k = *key;
        const Binding* b = nullptr;
        for (const Binding& x : bindings_)
            if (x.handler != 0 && x.key == k) b = &x;
        // A key without a handler ends the wait. After a bound key's handler the loop goes on with
        // the same deadline.
        if (!b) return k;
        // Copied because the handler may change the bindings while it runs, and b points into that
        // table.
        const Binding call = *b;
        const bool running = std::any_of(running_keys_.begin(), running_keys_.end(), [&](const Binding& r) {
            return r.key == call.key && r.handler == call.handler;
        });
        // A handler that waits for keys itself gets its own key back as a plain key, instead of
        // being started again inside itself.
        if (running) return k;
        // Also a copy, since set_key called from the handler may replace this entry or make
        // handlers_ grow.
        KeyHandler handler = handlers_[call.handler - 1];
        running_keys_.push_back(call);
        // The destructor takes the entry off even when the handler leaves by an exception such as
        // Quit.
        struct Pop {
            std::vector<Binding>& v;
            ~Pop() { v.pop_back(); }
        } pop{running_keys_};
        if (ctx.before_handler) ctx.before_handler();
        handler(KeyCall{k, ctx.proc, ctx.line, ctx.var});
        // When after_handler returns true the wait ends at once with 0, as if no key had come.
        if (ctx.after_handler && ctx.after_handler()) return 0;
    }
}

bool Console::set_key(int key, std::string_view name, KeyHandler handler) {
    if (!handler) {
        clear_key(key);
        return true;
    }
    // Handlers are known by their upper-case name. Setting a known name again replaces its
    // function for each key bound to it, and keeps the id.
    std::string n = cp437_upper_text(name);
    // An id is the index in handlers_ plus one, which leaves 0 to mark a free binding.
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < handler_names_.size(); ++i)
        if (handler_names_[i] == n) id = static_cast<std::uint32_t>(i + 1);
    Binding* slot = nullptr;
    for (Binding& b : bindings_)
        if (b.handler != 0 && b.key == key) slot = &b;
    if (!slot)
        for (Binding& b : bindings_)
            if (b.handler == 0) {
                slot = &b;
                break;
            }
    // Checked before anything is registered, so a full table leaves names and handlers untouched.
    if (!slot) return false;
    if (id == 0) {
        handler_names_.push_back(n);
        handlers_.push_back(std::move(handler));
        id = static_cast<std::uint32_t>(handlers_.size());
    } else {
        handlers_[id - 1] = std::move(handler);
    }
    slot->key = key;
    slot->handler = id;
    return true;
}

void Console::clear_key(int key) {
    for (Binding& b : bindings_)
        if (b.handler != 0 && b.key == key) b = Binding{};
}

std::string Console::key_binding(int key) const {
    for (const Binding& b : bindings_)
        if (b.handler != 0 && b.key == key) return handler_names_[b.handler - 1];
    return {};
}

int Console::key_binding_count() const {
    return static_cast<int>(std::count_if(bindings_.begin(), bindings_.end(),
                                          [](const Binding& b) { return b.handler != 0; }));
}

std::string Console::save_keys() const {
    std::string t;
    t.reserve(key_table_bytes);
    // Each binding takes six bytes, low byte first: two for the key, four for the handler id. Key
    // 28 with id 1 becomes 1C 00 01 00 00 00. Free entries are written too, so the length stays
    // fixed.
    for (const Binding& b : bindings_) {
        auto k = static_cast<std::uint16_t>(static_cast<std::int16_t>(b.key));
        t += static_cast<char>(k & 0xFF);
        t += static_cast<char>(k >> 8);
        for (int i = 0; i < 4; ++i) t += static_cast<char>((b.handler >> (8 * i)) & 0xFF);
    }
    return t;
}

bool Console::restore_keys(std::string_view t) {
    if (t.size() != static_cast<std::size_t>(key_table_bytes)) return false;
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(t[i])); };
    for (std::size_t n = 0; n < bindings_.size(); ++n) {
        std::size_t at = n * 6;
        // Going through int16_t brings negative key codes back: -1 is saved as FF FF and read as
        // -1.
        auto k = static_cast<std::int16_t>(static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8)));
        std::uint32_t id = byte(at + 2) | (byte(at + 3) << 8) | (byte(at + 4) << 16) | (byte(at + 5) << 24);
        // An id beyond the registered handlers becomes a free entry, which keeps the lookups by id
        // - 1 within range.
        if (id > handlers_.size()) id = 0;
        bindings_[n] = id == 0 ? Binding{} : Binding{k, id};
    }
    return true;
}

void Console::clear_keys() { bindings_.fill(Binding{}); }

// ---- sound and time --------------------------------------------------------

void Console::tone(double frequency, double duration_ticks) {
    if (duration_ticks < 0) duration_ticks = 0;
    tones_.push_back({frequency, duration_ticks});
    // Shown before the sleep below, so the screen is up to date while the tone lasts.
    flush();
    backend_->tone(frequency, duration_ticks);
    // Ticks run at 18.2 per second, so 9 ticks wait about half a second.
    clock().sleep(duration_ticks / 18.2);
}

void Console::sleep(double seconds) {
    flush();
    clock().sleep(seconds);
}

bool Console::mouse_held(int buttons, double seconds) {
    flush();
    const std::size_t keys = typeahead_.size();
    const double deadline = clock().now() + seconds;
    for (;;) {
        // Released buttons or a newly queued key end the wait with false; true means that one of
        // the given buttons stayed down for the whole time.
        if (!(mouse_buttons_now_ & buttons) || typeahead_.size() > keys) return false;
        const double left = deadline - clock().now();
        if (left <= 0) return true;
        pump(left);
    }
}

void Console::tick() {
    // Limits rendering from here to about 20 times a second. A skipped change stays dirty for a
    // later tick or flush.
    if (dirty_ && clock().now() - last_render_ >= 0.05) render();
}

void Console::flush() {
    if (dirty_) render();
}

void Console::render() {
    RenderState st;
    st.cells = &cells_;
    // The position may lie off the screen, so the backend gets a clamped copy while row_ and col_
    // keep their values.
    st.cursor_row = std::clamp(row_, 0, screen_rows - 1);
    st.cursor_col = std::clamp(col_, 0, screen_cols - 1);
    st.cursor_visible = cursor_on_;
    st.pointer_visible = pointer_visible_;
    st.pointer_row = pointer_row_;
    st.pointer_col = pointer_col_;
    backend_->render(st);
    dirty_ = false;
    last_render_ = clock().now();
}

// ---- mouse -----------------------------------------------------------------

void Console::show_pointer(bool on) {
    if (on != pointer_visible_) dirty_ = true;
    pointer_visible_ = on;
}

void Console::set_pointer(int row, int col) {
    row = std::clamp(row, confine_[0], confine_[2]);
    col = std::clamp(col, confine_[1], confine_[3]);
    if (row != pointer_row_ || col != pointer_col_) {
        // A hidden pointer may move without a render, as nothing on the screen changes.
        if (pointer_visible_) dirty_ = true;
        pointer_row_ = row;
        pointer_col_ = col;
    }
}

void Console::confine_pointer(int top, int left, int bottom, int right) {
    // An area wholly off the screen is ignored and the previous limits stay.
    if (!clip(top, left, bottom, right)) return;
    confine_[0] = top;
    confine_[1] = left;
    confine_[2] = bottom;
    confine_[3] = right;
    // Setting the pointer to its own position pulls it into the new area at once.
    set_pointer(pointer_row_, pointer_col_);
}

// ---- palette ---------------------------------------------------------------

void Console::set_rgb(int color, int red, int green, int blue) {
    // Levels count from 0 to 63 and are scaled to 0 to 255 with rounding: 32 gives 8191 / 63 =
    // 130, and 63 gives 255. Larger values are cut to 63 after the mask, so 200 also gives 255.
    auto level = [](int v) {
        v &= 0xFF;
        v = std::min(v, 63);
        return (v * 255 + 31) / 63;
    };
    color = std::min(color & 0xFF, 15);
    backend_->set_palette(color, level(red), level(green), level(blue));
}

void Console::restore_palette() { backend_->reset_palette(); }

}  // namespace xb
