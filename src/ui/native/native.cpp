/*
 * Gives program code plain functions that take the App and forward to the console, the settings,
 * the mouse layer or the palette. The mouse and palette objects are built anew for each call and
 * hold no state of their own here; what must last between calls lives in the app's globals.
 */
#include "ui/native/native.h"

#include "ui/native/mouse.h"
#include "ui/native/palette.h"

#include <cmath>
#include <cstdint>

namespace karteo::native {

namespace {
// The temporary refers to the console and to the globals' mouse_layer, so a change made through
// one call is seen by the next.
Mouse mouse(App& app) { return Mouse(app.console(), app.globals().mouse_layer); }
}  // namespace

void att(App& app, int top, int left, int bottom, int right, int attribute,
         std::optional<unsigned char> ch) {
    if (top > bottom || left > right) return;
    // The attribute is cut to its low byte, so 263 is used as 7.
    app.console().fill_attr(top, left, bottom, right, static_cast<std::uint8_t>(attribute & 0xFF), ch);
}

bool setcursor(App& app, std::optional<bool> on) {
    // Without a flag this is a pure query that changes nothing.
    if (on) app.console().set_cursor(*on);
    return app.console().cursor();
}

bool setexact(App& app, std::optional<bool> on) {
    // Writes the runtime's own setting, so the change outlasts this call; a caller that needs it
    // briefly must put the old value back.
    if (on) app.rt().settings().exact = *on;
    return app.rt().settings().exact;
}

bool isbit(double value, int bit) {
    // The bit is checked first because shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined in C++.
    if (bit < 0 || bit > 31 || !std::isfinite(value)) return false;
    // The low 32 bits of the whole number; fmod keeps the conversion defined
    // for values far outside the 32-bit range.
    double low = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign, so negatives are moved up by 2^32: -1 becomes 4294967295, the pattern
    // with all 32 bits set.
    if (low < 0) low += 4294967296.0;
    auto v = static_cast<std::uint32_t>(low);
    // For value 10 and bit 3, 10 >> 3 is 1, so the bit is set; for bit 2 the shift gives 2, whose
    // lowest bit is 0.
    return ((v >> bit) & 1u) != 0;
}

std::string savekey(App& app) { return app.console().save_keys(); }
bool restkey(App& app, const std::string& table) { return app.console().restore_keys(table); }
bool clearkey(App& app) {
    app.console().clear_keys();
    // Reports success unconditionally, unlike restkey, which passes on the console's result.
    return true;
}

int mouseini(App& app) { return mouse(app).mouseini(); }
bool mouseon(App& app) { return mouse(app).mouseon(); }
bool mouseoff(App& app) { return mouse(app).mouseoff(); }
bool mreset(App& app) { return mouse(app).mreset(); }
bool mtextarea(App& app) { return mouse(app).mtextarea(); }
bool mtextarea(App& app, int top, int left, int bottom, int right) {
    return mouse(app).mtextarea(top, left, bottom, right);
}
bool mevent(App& app, int mask) { return mouse(app).mevent(mask); }
int meventrow(App& app) { return mouse(app).meventrow(); }
int meventcol(App& app) { return mouse(app).meventcol(); }
int meventmsk(App& app) { return mouse(app).meventmsk(); }
bool meventbut(App& app, int n) { return mouse(app).meventbut(n); }
bool mbutton(App& app, int n) { return mouse(app).mbutton(n); }
bool setmrc(App& app, int row, int col) { return mouse(app).setmrc(row, col); }

void lighton(App& app, int ms) { Palette(app.globals().palette).lighton(app.console(), ms); }
void lightoff(App& app, int ms) { Palette(app.globals().palette).lightoff(app.console(), ms); }
void setrgb(App& app, int colour, int red, int green, int blue) {
    Palette(app.globals().palette).setrgb(app.console(), colour, red, green, blue);
}
void defaultrgb(App& app) { Palette(app.globals().palette).defaultrgb(app.console()); }

}  // namespace karteo::native
