/*
 * Turns a mouse click into key presses for whichever wait is running. Each handler reads the click
 * into a ClickInfo, which also updates the shared click globals, has the logic functions translate
 * it using the current hot spots, and queues the resulting keys. Binding selects which of the
 * three translations the mouse key triggers.
 */
#include "ui/mouse_handlers.h"
#include "runtime/console/keys.h"

#include <string>

#include "ui/mouse_handlers_logic.h"
#include "ui/native/native.h"

namespace karteo {

namespace {

ClickInfo read_click(App& app) {
    native::mouseon(app);
    ClickInfo c;
    c.left_down = native::meventbut(app, 1);
    // Bit 3 of the event mask has the value 8; the left button is taken from the event's button
    // state instead.
    c.right_pressed = native::isbit(native::meventmsk(app), 3);
    c.row = native::meventrow(app);
    c.col = native::meventcol(app);
    auto& g = app.globals();
    g._m_taste = c.left_down;
    g._m_zeile = c.row;
    g._m_spalte = c.col;
    return c;
}

HotSpots hot_spots(App& app) {
    auto& g = app.globals();
    return HotSpots{g._mpos[1], g._mpos[2], g._mpos[3], g._mpos[4]};
}

void queue(App& app, const std::vector<int>& keys) {
    // A click that means nothing leaves the type-ahead untouched. Otherwise all keys go in as one
    // string, which keeps their order.
    if (keys.empty()) return;
    std::string bytes;
    for (int k : keys) bytes += static_cast<char>(static_cast<unsigned char>(k));
    app.console().keyboard(bytes);
}

}  // namespace

void _mouseproz(App& app) {
    ClickInfo c = read_click(app);
    queue(app, mouseproz_keys(c, hot_spots(app), app.globals()._f1da));
}

void _mousedbed(App& app) {
    ClickInfo c = read_click(app);
    queue(app, mousedbed_keys(c, hot_spots(app)));
}

void _mousememo(App& app) {
    ClickInfo c = read_click(app);
    queue(app, mousememo_keys(c, hot_spots(app)));
}

void bind_mouse_key(App& app, MouseHandler which) {
    switch (which) {
        case MouseHandler::Proz:
            app.console().set_key(xb::key::mouse, "_MOUSEPROZ", [&app](const xb::KeyCall&) { _mouseproz(app); });
            break;
        case MouseHandler::Dbed:
            app.console().set_key(xb::key::mouse, "_MOUSEDBED", [&app](const xb::KeyCall&) { _mousedbed(app); });
            break;
        case MouseHandler::Memo:
            app.console().set_key(xb::key::mouse, "_MOUSEMEMO", [&app](const xb::KeyCall&) { _mousememo(app); });
            break;
    }
}

// 255 is the mouse key that bind_mouse_key sets, so this undoes whichever handler was bound.
void unbind_mouse_key(App& app) { app.console().clear_key(255); }

void clear_hot_spots(App& app) { app.globals()._mpos.fill(-1); }

}  // namespace karteo
