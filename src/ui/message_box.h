// The message box MELDUNG through which the program asks every question and
// reports every result, and the notice form that stays while work goes on.
//
// Input is the pair _MTEXT (body lines 1..5 up to the first empty one; a
// line of two characters 255 looks empty but does not end the body; slot 6
// a title for the top frame line) and _MBUTTON (captions 1..3, the letter
// after "^" is the answer). The box is centred on the screen from the
// number of lines and the longest line. With buttons the call is modal and
// returns the chosen letter (upper case) or "ESC" (Esc, or a click on the
// close box); Esc leaves 255 as the last key so that a BREAK after such a
// question re-initialises instead of ending the program. Without buttons
// and timeout 0 the box stays on screen and windata tells the caller what
// to restore; with a timeout above 0 it waits that long or for a key.
// The screen, the colour and _MPOS are as before when the call returns
// (except for a notice with timeout 0, which leaves its box).
#pragma once

#include <optional>
#include <string>

#include "app/app.h"

namespace karteo {

// The window data of a notice (the five slots of _WIN3): the rectangle to
// restore, shadow included, and the saved screen.
struct WinData {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::string image;
};

std::string meldung(App& app, const Array<std::string, 6>& lines,
                    const Array<std::string, 3>& buttons, const std::string& frame,
                    const std::string& colour, double timeout, WinData* windata = nullptr,
                    std::optional<int> start = std::nullopt,
                    std::optional<std::string> hotcolour = std::nullopt);

// The call used throughout the program: _MTEXT, _MBUTTON, _RTYP[1], _FMESS1,
// timeout 3 (questions and reports) or 0 (notice into windata), _FMESS2.
std::string meldung(App& app, double timeout = 3, WinData* windata = nullptr);

// Removes a notice left on screen by meldung with timeout 0.
void rest_scree(App& app, const WinData& windata);

// AFILL(_MTEXT, "") and AFILL(_MBUTTON, "").
void clear_message(App& app);

}  // namespace karteo
