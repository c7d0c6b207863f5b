// Backend: what the console needs from a screen and a keyboard.
//
// The console (console.h) keeps the 25 x 80 cell array, the type-ahead and
// all state; a backend only shows cells and delivers input. Two backends
// exist: the terminal (term/terminal_backend.h, ncursesw) and the headless
// one for tests (term/headless_backend.h). A backend is used by one thread,
// the program's; the headless backend additionally talks to a test thread
// through its own synchronisation.
//
// Input is delivered already decoded into xBase key codes (keys.h) or mouse
// events in screen cells. The backend never sees colour strings or the
// type-ahead; it does not decide what a key means.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/console/clock.h"

namespace xb {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;

// One screen cell: a CP437 byte and a DOS attribute (foreground bits 0-3,
// background bits 4-6, bit 7 bright background).
struct Cell {
    unsigned char ch = ' ';
    unsigned char attr = 0x07;
    bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, screen_rows * screen_cols>;

// Everything a backend draws: the cells, the text cursor, the mouse pointer
// (drawn as its cell with foreground and background swapped; never stored
// in the cells).
struct RenderState {
    const ScreenCells* cells = nullptr;
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_visible = true;
    bool pointer_visible = false;
    int pointer_row = 0;
    int pointer_col = 0;
};

// Mouse event bits as the program's mouse layer knows them.
namespace mouse_mask {
inline constexpr int moved = 1;
inline constexpr int left_pressed = 2;
inline constexpr int left_released = 4;
inline constexpr int right_pressed = 8;
inline constexpr int right_released = 16;
inline constexpr int middle_pressed = 32;
inline constexpr int middle_released = 64;
}  // namespace mouse_mask
// Button state bits.
namespace mouse_button {
inline constexpr int left = 1;
inline constexpr int right = 2;
inline constexpr int middle = 4;
}  // namespace mouse_button

struct MouseInput {
    int row = 0;      // screen cell, 0..24
    int col = 0;      // 0..79
    int buttons = 0;  // mouse_button bits down after this event
    int mask = 0;     // mouse_mask bits of this event
};

struct InputEvent {
    enum class Kind { Key, Mouse };
    Kind kind = Kind::Key;
    int key = 0;           // Kind::Key: the xBase key code
    bool alt_c = false;    // the key was Alt-C (it arrives as 0 like Alt-D)
    MouseInput mouse;      // Kind::Mouse
};

class Backend {
public:
    virtual ~Backend() = default;

    // The clock every wait of this backend runs on.
    virtual Clock& clock() = 0;

    // Shows the state; a backend sends only what changed since the last call.
    virtual void render(const RenderState& state) = 0;

    // Next input event. timeout_seconds < 0 waits for ever, 0 only looks.
    // nullopt when the time ran out. The backend renders nothing here.
    virtual std::optional<InputEvent> poll_input(double timeout_seconds) = 0;

    // Rings the bell once.
    virtual void bell() = 0;
    // TONE(f, d) as the console sounds it, before it waits d / 18.2 s: rings
    // the bell for f >= 800. The headless backend also records it.
    virtual void tone(double frequency, double duration_ticks) {
        (void)duration_ticks;
        if (frequency >= 800) bell();
    }

    // True when the screen shows colours (ISCOLOR()).
    virtual bool is_color() const = 0;
    // True when mouse presses can arrive.
    virtual bool has_mouse() const = 0;

    // Sets DOS colour 0..15 to the given 0..255 levels, when the screen
    // allows it; otherwise does nothing.
    virtual void set_palette(int dos_color, int red, int green, int blue) = 0;
    // Returns the screen's own palette.
    virtual void reset_palette() = 0;

    // Size of the real screen in rows and columns (25 x 80 when unknown).
    virtual int rows() const { return screen_rows; }
    virtual int cols() const { return screen_cols; }
};

}  // namespace xb
