// Mouse state: the program's mouse variables and the state the DOS mouse
// driver kept (native::MouseState), which ui/native/mouse works on.
#pragma once

#include "app/array.h"
#include "runtime/console/console.h"

namespace karteo {

namespace native {
// The mouse layer's own state; one copy per program.
struct MouseState {
    bool present = false;  // MOUSEINI found a mouse
    bool active = false;   // the pointer is shown
    // MOUSEINI forgets the last event: until the console reports a
    // different one, the queries answer 0.
    bool cleared = true;
    xb::MouseEvent baseline;
};
}  // namespace native

struct MouseGlobals {
    bool _mouseda = false;
    int _m_zeile = 0;
    int _m_spalte = 0;
    bool _m_taste = false;
    Array<int, 4> _mpos;  // close box and scroll markers of the open window
    bool _f1da = false;
    native::MouseState mouse_layer;
};

}  // namespace karteo
