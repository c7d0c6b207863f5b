// Console: screen, colours, keyboard, SET KEY, tones and the mouse state of
// the xBase runtime.
//
// The screen is a 25 x 80 array of cells {CP437 byte, DOS attribute}; every
// output (SAY, CLEAR, BOX, ?, RESTSCREEN, ATT) writes into it, clipped to
// the screen, and nothing else. The backend shows the array only when the
// program waits for input or sleeps, and during long work through tick() at
// most every 50 ms, so a burst of drawing costs no terminal output.
//
// Keyboard: input from the backend goes into a type-ahead of 50 keys; a key
// that does not fit is dropped (so a mouse key never displaces a waiting
// key). INKEY runs no SET KEY handlers; wait_key() (the wait READ, ACHOICE,
// DBEDIT and MEMOEDIT share) does, with the caller's procedure name, line
// and READVAR(), and consumes the key.
//
// SET KEY: at most 32 bindings; a 33rd is refused. save_keys() gives the
// whole table as an opaque 192-byte text (32 entries of a 2-byte key code
// and a 4-byte handler number) that restore_keys() takes back. Handlers are
// registered by name, so the same name always has the same number and a
// saved table stays valid.
//
// Threading: a Console belongs to the program thread. All coordinates are
// screen rows 0..24 and columns 0..79; anything outside is clipped, never an
// error.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/console/backend.h"
#include "runtime/console/clock.h"
#include "runtime/console/color.h"
#include "runtime/console/keys.h"
#include "runtime/value/settings.h"

namespace xb {

// Where a SET KEY handler was called from.
struct KeyCall {
    int key = 0;          // the bound key
    std::string proc;     // procedure name of the wait's caller, upper case
    int line = 0;         // its line (0 when unknown)
    std::string var;      // READVAR(): the field being edited, "" outside READ
};
using KeyHandler = std::function<void(const KeyCall&)>;

// The caller's context a shared wait passes on to a handler.
struct WaitContext {
    std::string proc;
    int line = 0;
    std::string var;
    // Optional hooks of a form wait (READ assigns the field's text before a
    // handler and re-reads its variable after it): before_handler runs just
    // before a SET KEY handler, after_handler just after it; when
    // after_handler answers true the wait returns 0 at once, so the form
    // can look at what the handler did (CLEAR GETS, a changed variable).
    std::function<void()> before_handler;
    std::function<bool()> after_handler;
};

// One TONE(f, d) as sounded.
struct ToneRecord {
    double frequency = 0;
    double duration = 0;  // in ticks of 1/18.2 s
};

// The last mouse event a press reported (all 0 until the first one).
struct MouseEvent {
    int row = 0;
    int col = 0;
    int buttons = 0;  // mouse_button bits
    int mask = 0;     // mouse_mask bits
};

class Console {
public:
    static constexpr int typeahead_size = 50;
    static constexpr int max_key_bindings = 32;
    static constexpr int key_table_bytes = 192;

    // Without a backend the console draws nowhere, has no input and runs on
    // a virtual clock (a wait for ever then raises xb::Error "no input").
    explicit Console(Settings& settings, Backend* backend = nullptr);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Backend& backend() { return *backend_; }
    Clock& clock() { return backend_->clock(); }

    // ---- screen --------------------------------------------------------

    const ScreenCells& cells() const { return cells_; }
    Cell cell(int row, int col) const;
    // Text of a row as CP437 bytes (80 of them).
    std::string row_text(int row) const;

    // @ row, col SAY text: in the slot's colour, or in the given attribute.
    // Leaves ROW()/COL() after the text (the column may reach 80).
    void say(int row, int col, std::string_view text, ColorSlot slot = ColorSlot::Standard);
    void say_attr(int row, int col, std::string_view text, std::uint8_t attr);
    // Writes at ROW()/COL() (??): continues on the next row at the screen's
    // right edge, scrolls at its bottom.
    void out(std::string_view text);
    // ? text: a new line first, then out(text).
    void qout(std::string_view text);
    // CLEAR SCREEN: all blank in the standard colour, ROW() = COL() = 0.
    void clear_screen();
    // @ t, l CLEAR TO b, r: blanks in the standard colour; ROW()/COL() = t, l.
    void clear_to(int top, int left, int bottom, int right);
    // @ t, l, b, r BOX frame: 8 characters draw the frame (corners and
    // sides clockwise from the top left), a 9th fills the inside. Fewer
    // than 8 characters: the missing ones are blanks. Draws nothing when
    // bottom < top or right < left.
    void box(int top, int left, int bottom, int right, std::string_view frame,
             ColorSlot slot = ColorSlot::Standard);
    void box_attr(int top, int left, int bottom, int right, std::string_view frame,
                  std::uint8_t attr);
    // ATT: sets the attribute (and the character, when given) of every cell
    // of the rectangle.
    void fill_attr(int top, int left, int bottom, int right, std::uint8_t attr,
                   std::optional<unsigned char> ch = std::nullopt);
    // Scrolls the rectangle up by n rows (down for n < 0); n = 0 clears it.
    void scroll(int top, int left, int bottom, int right, int n);

    // SAVESCREEN / RESTSCREEN: 2 bytes (character, attribute) per cell,
    // row by row. restore_screen writes as many cells as the text holds.
    std::string save_screen(int top = 0, int left = 0, int bottom = 24, int right = 79) const;
    void restore_screen(int top, int left, int bottom, int right, std::string_view image);
    void restore_screen(std::string_view image) { restore_screen(0, 0, 24, 79, image); }

    int row() const { return row_; }
    int col() const { return col_; }
    void set_pos(int row, int col);  // SETPOS; also moves the cursor

    // SET CURSOR ON/OFF; returns the previous setting.
    bool set_cursor(bool on);
    bool cursor() const { return cursor_on_; }

    // ---- colours -------------------------------------------------------

    // SETCOLOR(text): applies the string, returns the previous one as it
    // was given. Parsing is cached per string.
    std::string set_color(std::string_view text);
    const std::string& color() const { return color_text_; }
    std::uint8_t attr(ColorSlot slot = ColorSlot::Standard) const {
        return slots_[static_cast<int>(slot)];
    }
    // Attribute of a colour string's first pair, or of the given slot of
    // it, without changing the current colour; slots the string leaves
    // empty come from the current colour.
    std::uint8_t attr_of(std::string_view text, ColorSlot slot = ColorSlot::Standard);
    bool is_color() const { return backend_->is_color(); }

    // ---- keyboard ------------------------------------------------------

    // While Settings::cancel is on (SETCANCEL(.T.), the default), Alt-C
    // ends the program (xb::Quit{1}) wherever input is read; with it off
    // Alt-C is the key 0 like Alt-D. Ctrl-C is always the key 3.

    // INKEY(): nullopt does not wait, 0 waits for ever, n waits n seconds
    // (fractions allowed). Returns 0 when the time ran out. Runs no SET KEY
    // handlers. A key read sets LASTKEY().
    int inkey(std::optional<double> seconds = std::nullopt);
    // NEXTKEY(): the key INKEY() would return, without taking it.
    int next_key();
    int last_key() const { return last_key_; }
    void set_last_key(int key) { last_key_ = key; }
    // KEYBOARD text: the type-ahead becomes the bytes of text as key codes
    // ("" empties it). Input still waiting in the backend is taken first
    // and discarded with the rest, as a real type-ahead would be.
    void keyboard(std::string_view text);
    void clear_typeahead() { keyboard({}); }
    // Appends one key code at the end of the type-ahead; false when full.
    bool push_key(int key);
    int typeahead_count() const { return static_cast<int>(typeahead_.size()); }

    // The shared wait of READ, ACHOICE, DBEDIT and MEMOEDIT: reads a key
    // (seconds > 0: at most that long, then 0; otherwise for ever); when
    // the key is bound by SET KEY, runs its handler with the context, the
    // key is consumed and the wait goes on. A handler that is running is
    // not run again for its own key: a nested wait returns that key.
    int wait_key(const WaitContext& ctx, double seconds = 0);

    // SET KEY key TO name: binds a handler; false (and no change) when 32
    // other keys are bound already. Binding the same name again replaces
    // its function everywhere.
    bool set_key(int key, std::string_view name, KeyHandler handler);
    // SET KEY key TO: removes the binding.
    void clear_key(int key);
    // Name of the handler bound to key, "" when none.
    std::string key_binding(int key) const;
    int key_binding_count() const;
    // SAVEKEY / RESTKEY / CLEARKEY. restore_keys refuses (false, no change)
    // a text that is not exactly 192 bytes long; entries naming an unknown
    // handler number are left empty.
    std::string save_keys() const;
    bool restore_keys(std::string_view table);
    void clear_keys();

    // ---- sound and time ------------------------------------------------

    // TONE(f, d): rings the bell for f >= 800 (always recorded), then
    // waits d / 18.2 seconds on the clock.
    void tone(double frequency, double duration_ticks);
    const std::vector<ToneRecord>& tones() const { return tones_; }
    // Shows the screen, then waits on the clock.
    void sleep(double seconds);
    // During long work: shows the screen when it changed and 50 ms have
    // passed since it was last shown.
    void tick();
    // Shows the screen now when it changed.
    void flush();

    // ---- mouse ---------------------------------------------------------

    bool mouse_available() const { return backend_->has_mouse(); }
    // Event kinds (mouse_mask bits) that record an event and append key 255;
    // 0 (the start) lets no mouse event in.
    void set_mouse_events(int mask) { mouse_events_ = mask; }
    int mouse_events() const { return mouse_events_; }
    // The last reported event and the buttons down now.
    const MouseEvent& mouse_event() const { return mouse_event_; }
    int mouse_buttons() const { return mouse_buttons_now_; }
    // For a repeat while a button is held: shows the screen, then takes
    // input for up to seconds. True when one of the buttons is still down
    // then; false as soon as they are released or a key arrives (the
    // input stays in the type-ahead).
    bool mouse_held(int buttons, double seconds);
    // The drawn pointer.
    void show_pointer(bool on);
    bool pointer_visible() const { return pointer_visible_; }
    void set_pointer(int row, int col);
    int pointer_row() const { return pointer_row_; }
    int pointer_col() const { return pointer_col_; }
    // Confines the pointer to a rectangle (the whole screen by default).
    void confine_pointer(int top, int left, int bottom, int right);

    // ---- palette -------------------------------------------------------

    // SETRGB: DOS colour 0..15 to red, green, blue levels 0..63 (larger
    // values count as 63, larger colours as 15).
    void set_rgb(int color, int red, int green, int blue);
    // The screen's own palette back (DEFAULTRGB and the end of the program).
    void restore_palette();

private:
    void put(int row, int col, unsigned char ch, std::uint8_t attr);
    void put_text(int row, int col, std::string_view text, std::uint8_t attr);
    void draw_box(int top, int left, int bottom, int right, std::string_view frame,
                  std::uint8_t attr);
    void newline();
    void render();
    // Moves backend input into the type-ahead; waits at most timeout
    // seconds (< 0 for ever) for the first event. True when a key arrived.
    bool pump(double timeout);
    void take_event(const InputEvent& ev);
    int read_key(std::optional<double> seconds);
    std::optional<int> read_key_opt(std::optional<double> seconds);
    const ColorSlots& parsed(std::string_view text);

    Settings& settings_;
    std::unique_ptr<Backend> own_backend_;
    Backend* backend_;

    ScreenCells cells_;
    bool dirty_ = true;
    double last_render_ = -1;
    int row_ = 0, col_ = 0;
    bool cursor_on_ = true;

    std::string color_text_;
    std::array<std::uint8_t, color_slot_count> slots_{};
    std::unordered_map<std::string, ColorSlots> color_cache_;

    std::deque<int> typeahead_;
    int last_key_ = 0;

    struct Binding {
        int key = 0;
        std::uint32_t handler = 0;  // 0 = free slot
    };
    std::array<Binding, max_key_bindings> bindings_{};
    std::vector<std::string> handler_names_;  // handler number - 1 -> name
    std::vector<KeyHandler> handlers_;
    // Handlers running now: a key is not handled again by the handler it is
    // running, but a handler that binds its key to another one (the
    // expression builder binds F1 to HELP) lets that one run.
    std::vector<Binding> running_keys_;

    std::vector<ToneRecord> tones_;

    int mouse_events_ = 0;
    MouseEvent mouse_event_;
    int mouse_buttons_now_ = 0;
    bool pointer_visible_ = false;
    int pointer_row_ = 12, pointer_col_ = 40;
    int confine_[4] = {0, 0, screen_rows - 1, screen_cols - 1};
};

}  // namespace xb
