/*
 * Guards the console's mouse functions with two flags, present and active. mouseini must succeed
 * first, since it alone sets present; after that mouseon and mouseoff toggle active, and the other
 * calls are refused while it is off. Event queries read the console's last recorded event,
 * filtered so that one from before mouseini isn't reported.
 */
#include "ui/native/mouse.h"

namespace karteo::native {

int Mouse::mouseini() {
    if (!con_.mouse_available()) return -1;
    st_.present = true;
    con_.show_pointer(true);
    st_.active = true;
    con_.confine_pointer(0, 0, 24, 79);
    st_.cleared = true;
    // The console keeps its last event, so a copy is taken here for event() to recognise it as
    // old.
    st_.baseline = con_.mouse_event();
    return 2;
}

bool Mouse::mouseon() {
    if (!st_.present || st_.active) return false;
    con_.show_pointer(true);
    st_.active = true;
    return true;
}

bool Mouse::mouseoff() {
    if (!st_.present || !st_.active) return false;
    con_.show_pointer(false);
    st_.active = false;
    return true;
}

bool Mouse::mreset() {
    if (!st_.present || !st_.active) return false;
    con_.show_pointer(false);
    // Frees the pointer to the whole 25 by 80 screen as well as hiding it, which mouseoff doesn't
    // do.
    con_.confine_pointer(0, 0, 24, 79);
    st_.active = false;
    return true;
}

bool Mouse::mtextarea() {
    if (!st_.present || !st_.active) return false;
    con_.confine_pointer(0, 0, 24, 79);
    return true;
}

bool Mouse::mtextarea(int top, int left, int bottom, int right) {
    if (!st_.present || !st_.active) return false;
    // Coordinates off the screen are refused, not clipped, and the previous area stays in force.
    if (top < 0 || left < 0 || bottom < 0 || right < 0 || top > 24 || bottom > 24 || left > 79 ||
        right > 79)
        return false;
    con_.confine_pointer(top, left, bottom, right);
    return true;
}

bool Mouse::mevent(int mask) {
    if (!st_.present || !st_.active) return false;
    con_.set_mouse_events(mask);
    return true;
}

// Returns an empty event until the console's event differs from the baseline in row, column,
// buttons or mask. The first difference clears the flag for good, until the next mouseini; a const
// method can do this because st_ is a reference.
const xb::MouseEvent& Mouse::event() const {
    static const xb::MouseEvent none{};
    const auto& e = con_.mouse_event();
    if (st_.cleared) {
        if (e.row == st_.baseline.row && e.col == st_.baseline.col && e.buttons == st_.baseline.buttons &&
            e.mask == st_.baseline.mask)
            return none;
        st_.cleared = false;
    }
    return e;
}

int Mouse::meventrow() const {
    if (!st_.active) return -1;
    return event().row;
}

int Mouse::meventcol() const {
    if (!st_.active) return -1;
    return event().col;
}

int Mouse::meventmsk() const {
    if (!st_.active) return -1;
    return event().mask;
}

bool Mouse::has_button(int buttons, int n) {
    switch (n) {
        case 1: return (buttons & xb::mouse_button::left) != 0;
        case 2: return (buttons & xb::mouse_button::right) != 0;
        case 3: return (buttons & xb::mouse_button::middle) != 0;
        default: return buttons != 0;
    }
}

bool Mouse::meventbut(int n) const {
    if (!st_.active) return false;
    return has_button(event().buttons, n);
}

bool Mouse::mbutton(int n) const {
    if (!st_.active) return false;
    // Asks for the buttons held at this moment, whereas meventbut looks at the recorded event.
    return has_button(con_.mouse_buttons(), n);
}

bool Mouse::setmrc(int row, int col) {
    if (!st_.present || !st_.active) return false;
    con_.set_pointer(row, col);
    return true;
}

}  // namespace karteo::native
