// Pickers: the file chooser DIRSMALL, the list callbacks _ACHOICE (the
// chooser's) and _FILTCHOIC (every other picker's), the inert key handler
// _NIX, and the click result _NEUPOS.
//
// All lists run on the runtime's list widget (ACHOICE) and behave alike:
// wrap-around at both ends, Home and End, Enter chooses, Esc or a click on
// the close box cancels, clicks on the scroll markers scroll and a click on
// an item chooses it. A click ends the list with result 0 and leaves the
// clicked item's number in the caller's _NEUPOS; the caller takes it as the
// choice when the list returned 0 and _NEUPOS is above 0 (pick_list() does
// this for _FILTCHOIC pickers).
//
// DIRSMALL leaves the screen, the colour and the selected work area as it
// found them, and the work file _DIR + "_temp1.dbf" deleted (through the
// caller's erase hook). On a "*.DBF" list it shows the caller's preview of
// the highlighted table whenever the list is idle (tables/file_chooser.h
// passes the structure view _LOOKSTRU).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"

namespace karteo {

// What the file chooser asks its caller to do.
struct ChooserHooks {
    // Draws the preview of the table dos_name (with _DIR) at (row, col).
    std::function<void(App&, const std::string& dos_name, int row, int col)> preview;
    // Erases a work file (DEL: after the drive write test).
    std::function<void(App&, const std::string& dos_name)> erase;
};

// The file chooser; returns the chosen name as ADIR lists it (upper case,
// with extension) or "". listcolour "" means "W/N,N/W".
std::string dirsmall(App& app, const ChooserHooks& hooks, const std::string& mask, int top,
                     int left, int height, const std::string& boxcolour,
                     const std::string& listcolour = "");

// A picker drawn by its caller inside a FENSTER window (the _FILTCHOIC
// convention): the window's close box is _MPOS[1], _MPOS[2], the list's
// first row _MPOS[1] + 1, _MPOS[3] the row of the scroll-up marker in the
// left border (the scroll-down marker one below). Runs ACHOICE with the
// _FILTCHOIC callback and returns the chosen item (1-based), a clicked item
// included, or 0 when cancelled. selectable: empty = every item.
int pick_list(App& app, int top, int left, int bottom, int right,
              const std::vector<std::string>& items, const std::vector<bool>& selectable = {},
              int first = 1, int window_row = 0);

// _NIX: does nothing; bound to keys a dialog wants inert.
void _nix(App& app);

}  // namespace karteo
