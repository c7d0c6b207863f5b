// Mouse handler logic: which keys the mouse-key handlers _MOUSEPROZ,
// _MOUSEDBED and _MOUSEMEMO turn a click into, free of console access.
//
// A click arrives as key 255 during a form, browse or editor wait; the
// handler (mouse_handlers.h) reads the click and puts the keys computed here
// into the type-ahead, where the wait that called it reads them. Pure.
#pragma once

#include <vector>

namespace karteo {

struct ClickInfo {
    bool left_down = false;      // MEVENTBUT(1)
    bool right_pressed = false;  // ISBIT(MEVENTMSK(), 3)
    int row = -1, col = -1;
};

// The four mouse hot spots _MPOS[1..4] (-1 = none).
struct HotSpots {
    int close_row = -1, close_col = -1;  // _MPOS[1], _MPOS[2]
    int marker_row = -1;                 // _MPOS[3]: scroll-up marker row, column _MPOS[2]
    int help_col = -1;                   // _MPOS[4]: F1 target on row _MPOS[1]
};

// Form input in dialogs: close box Esc, right button Enter, the help target F1.
std::vector<int> mouseproz_keys(const ClickInfo& c, const HotSpots& h, bool f1da);
// Form input of the browse grid and structure editor: close box Esc twice,
// right button Enter, the markers Up and Down.
std::vector<int> mousedbed_keys(const ClickInfo& c, const HotSpots& h);
// Text editing: left button on the close box Esc.
std::vector<int> mousememo_keys(const ClickInfo& c, const HotSpots& h);

}  // namespace karteo
