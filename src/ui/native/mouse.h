// The mouse layer's native state (MOUSEINI, MOUSEON, MOUSEOFF, MRESET,
// MTEXTAREA, MEVENT, MEVENTROW, MEVENTCOL, MEVENTMSK, MEVENTBUT, MBUTTON,
// SETMRC) over the console's mouse events.
//
// The console records the last press and appends key 255 to the type-ahead
// (never displacing a waiting key); this layer adds the state the program
// relies on: "active" is set while the pointer is shown, and every query
// answers only while it is set (-1 or .F. otherwise). Without a mouse
// (MOUSEINI found none) every routine does nothing.
#pragma once

#include "app/mouse_state.h"
#include "runtime/console/console.h"

namespace karteo::native {


// The routines, working on a console and the layer's state.
class Mouse {
public:
    Mouse(xb::Console& con, MouseState& st) : con_(con), st_(st) {}

    // -1 without a mouse; otherwise shows the pointer, confines it to the
    // screen, sets active, forgets the last event and returns 2 (buttons).
    int mouseini();
    bool mouseon();
    bool mouseoff();
    bool mreset();
    // Whole screen without arguments; with four numbers inside the screen
    // confines the pointer to them. .F. (no change) otherwise or when inactive.
    bool mtextarea();
    bool mtextarea(int top, int left, int bottom, int right);
    // Installs the event routine for the mask (10: left or right pressed).
    bool mevent(int mask = 10);
    int meventrow() const;
    int meventcol() const;
    int meventmsk() const;
    // n = 1 left, 2 right, 3 middle; 0 or above 3: any button.
    bool meventbut(int n = 0) const;
    bool mbutton(int n = 0) const;
    bool setmrc(int row, int col);

    bool present() const { return st_.present; }
    bool active() const { return st_.active; }

private:
    static bool has_button(int buttons, int n);

    const xb::MouseEvent& event() const;

    xb::Console& con_;
    MouseState& st_;
};

}  // namespace karteo::native
