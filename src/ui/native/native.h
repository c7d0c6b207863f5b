// The native helpers as the program calls them: ATT, SETCURSOR, SETEXACT,
// ISBIT, SAVEKEY, RESTKEY, CLEARKEY, the mouse routines and the palette.
//
// Thin, App-level entry points over the console, the settings and the
// layers in this folder, so that program code reads like the procedures it
// mirrors (native::mouseoff(app)).
#pragma once

#include <optional>
#include <string>

#include "app/app.h"

namespace karteo::native {

// Sets the attribute (and character, when given) of every cell of the
// rectangle; nothing when top > bottom or left > right.
void att(App& app, int top, int left, int bottom, int right, int attribute,
         std::optional<unsigned char> ch = std::nullopt);
// With a flag sets CURSOR; returns the setting after the change.
bool setcursor(App& app, std::optional<bool> on = std::nullopt);
bool setexact(App& app, std::optional<bool> on = std::nullopt);
// Bit `bit` (0..31) of value taken as a 32-bit integer (its whole part,
// modulo 2^32); .F. above 31 and for a value that is not finite.
bool isbit(double value, int bit);
std::string savekey(App& app);
bool restkey(App& app, const std::string& table);
bool clearkey(App& app);

int mouseini(App& app);
bool mouseon(App& app);
bool mouseoff(App& app);
bool mreset(App& app);
bool mtextarea(App& app);
bool mtextarea(App& app, int top, int left, int bottom, int right);
bool mevent(App& app, int mask = 10);
int meventrow(App& app);
int meventcol(App& app);
int meventmsk(App& app);
bool meventbut(App& app, int n = 0);
bool mbutton(App& app, int n = 0);
bool setmrc(App& app, int row, int col);

void lighton(App& app, int ms);
void lightoff(App& app, int ms);
void setrgb(App& app, int colour, int red, int green, int blue);
void defaultrgb(App& app);

}  // namespace karteo::native
