// The dialog protocol: every question and every report of the program goes
// through these calls over MELDUNG (ui/message_box.h); no code fills _MTEXT
// and _MBUTTON by hand.
//
//   Answer a = ask(app, {"Line 1", "Line 2"}, {" ^Ja ", " ^Nein "});
//   if (a.is('J')) ...            // the letter after "^", upper case
//   if (a.cancelled()) ...        // Esc or a click on the close box
//   notice(app, {"Die Tabelle ist nun geschlossen!"});   // one " ^Ok " button
//   WinData w = show_notice(app, {"Bitte warten..."});  // stays while work goes on
//   ...; rest_scree(app, w);
//
// Lines: 1 to 5 body lines (the body ends at the first empty one); a title
// for the top frame line goes in DialogOptions::title. Buttons: 1 to 3
// captions. More lines or buttons than the box has raise the run-time error
// "subscript range". Each call empties both arrays first, so nothing of an
// earlier question shows; the tone, if any, is the caller's
// (app.console().tone(...)) and sounds before the box, as the program does.
// With buttons the call waits for the answer; without buttons (ask with {})
// the box shows until a key or the timeout. The screen, the colour and
// _MPOS are as before when it returns.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "ui/message_box.h"

namespace karteo {

// What the user chose: the upper-case answer letter ("J", "N", "A", ...) or
// "ESC".
struct Answer {
    std::string letter;
    bool is(char c) const { return letter.size() == 1 && letter[0] == c; }
    bool cancelled() const { return letter == "ESC"; }
};

struct DialogOptions {
    std::string title;    // _MTEXT[6]: shown in the top frame line
    double timeout = 3;   // as meldung(app, timeout): 3 for questions and reports
};

// Asks a question and returns the answer.
Answer ask(App& app, const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
           const DialogOptions& options = {});

// A report the user confirms; button " ^Ok " unless another caption is given.
void notice(App& app, const std::vector<std::string>& lines, const std::string& button = " ^Ok ",
            const DialogOptions& options = {});

// A box without buttons that stays on screen while work goes on; remove it
// with rest_scree(app, windata).
WinData show_notice(App& app, const std::vector<std::string>& lines,
                    const DialogOptions& options = {});

}  // namespace karteo
