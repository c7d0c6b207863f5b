/*
 * Puts texts and captions into the shared message arrays and lets meldung draw the box from them.
 * The arrays are cleared before each filling, and they count from 1. The three calls differ in
 * what they keep: the answer, nothing, or the window data needed to take the box away later.
 */
#include "ui/dialog.h"

namespace karteo {

namespace {
void fill(App& app, const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
          const DialogOptions& options) {
    auto& g = app.globals();
    clear_message(app);
    int i = 1;
    for (const auto& l : lines) g._mtext[i++] = l;
    if (!options.title.empty()) g._mtext[6] = options.title;
    i = 1;
    for (const auto& b : buttons) g._mbutton[i++] = b;
}
}  // namespace

Answer ask(App& app, const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
           const DialogOptions& options) {
    fill(app, lines, buttons, options);
    return Answer{meldung(app, options.timeout)};
}

void notice(App& app, const std::vector<std::string>& lines, const std::string& button,
            const DialogOptions& options) {
    fill(app, lines, {button}, options);
    meldung(app, options.timeout);
}

WinData show_notice(App& app, const std::vector<std::string>& lines, const DialogOptions& options) {
    fill(app, lines, {}, options);
    WinData windata;
    // The timeout passed is a fixed 0; options.timeout has no effect here.
    meldung(app, 0, &windata);
    return windata;
}

}  // namespace karteo
