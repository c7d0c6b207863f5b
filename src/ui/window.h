// Windows, shadows, screen save/restore, centring and progress bars
// (FENSTER, SCHATTEN, SAVE_SCREE, REST_SCREE, ZENTR_, CENTER, BALKEN, TACHO).
//
// Every window is a framed box with a one-cell shadow (attribute 8 laid over
// the cells one row lower and one column further right, characters kept)
// and the close box "■" in its top-left corner. _MPOS[1], _MPOS[2] always
// name the close box of the window drawn last. The mouse pointer is hidden
// around every screen write, save and restore and shown afterwards.
#pragma once

#include <string>

#include "runtime/expr/functions.h"
#include "app/app.h"

namespace karteo {

// Keeps the colour that was set before a drawing procedure changed it.
class ColourGuard {
public:
    explicit ColourGuard(App& app) : app_(app), saved_(app.console().color()) {}
    ~ColourGuard() { app_.console().set_color(saved_); }
    ColourGuard(const ColourGuard&) = delete;
    ColourGuard& operator=(const ColourGuard&) = delete;

private:
    App& app_;
    std::string saved_;
};

// Saves top..bottom x left..right, then draws the window in it (with shadow
// the box ends one row and column earlier). Returns the saved screen.
std::string fenster(App& app, int top, int left, int bottom, int right, const std::string& colour,
                    const std::string& frame, bool shadow);
// Draws the box exactly there, its shadow one further; saves nothing.
void schatten(App& app, int top, int left, int bottom, int right, const std::string& colour,
              const std::string& frame);
// Saves and restores the screen rectangle (SAVE_SCREE, REST_SCREE).
std::string save_scree(App& app, int top, int left, int bottom, int right);
void rest_scree(App& app, int top, int left, int bottom, int right, const std::string& image);

// The text centred over 80 columns of row (or over width columns from col).
void zentr_(App& app, const std::string& text, const std::string& colour, int row);
void zentr_(App& app, const std::string& text, const std::string& colour, int row, int col,
            int width);
// Writes text centred in row (80 columns, 120 for long texts).
void center(App& app, int row, const std::string& text);

// One progress step per call: draws a block each time the counter passes
// the step size. BALKEN draws only while _SHOWBALKE is set and returns the
// neutral value of the key type ("" for .T., 0 for .F.).
xb::Value balken(App& app, bool character_key);
bool tacho(App& app);

// Registers BALKEN in the expression function table (stored index keys call it).
void register_frame_functions(App& app, xb::FunctionTable& table);

}  // namespace karteo
