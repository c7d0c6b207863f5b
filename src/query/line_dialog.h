// The input loop shared by the query dialogs that read a user expression
// (filter and index, the searches, delete and recall, replace): each pass
// runs inside the dialog's own recovery point, so a run-time error that the
// error handlers turn into the dialog's message comes back here and the
// dialog asks again with the texts as typed.
#pragma once

#include <functional>
#include <string>

#include "runtime/forms/read.h"
#include "app/app.h"

namespace karteo {

// An input variable's value: the text padded with blanks or cut to the
// entry's length (condition_length for a condition line).
xb::Value entry_text(std::string text, int length);

// When the current table has no record (or none is open): the low tone and
// "Die aktuelle Tabelle besitzt noch keinen Datensatz!" over the dialog's
// second line, and true; the dialog then does not open.
bool refuse_empty_table(App& app, const std::string& second_line);

// Esc to _STOPDIR, as the dialogs bind it while they read.
void bind_stopdir(App& app);

// A dialog's window and input loop.
struct LineDialog {
    int z1 = 12, s1 = 4;          // window corner (_Z1, _S1)
    std::string colour;           // _COLOR
    int marker_col = -1;          // "?" on the top frame (the builder's hint), -1 none
    std::function<void()> bind_f1;  // F1 to the builder, or empty
    // Adds the dialog's fields to the READ.
    std::function<void(xb::GetList&)> fields;
    // Whether the check carried the operation out (_FILTEROK).
    std::function<bool()> done;
    // A pass that an error handler broke off.
    std::function<void()> broken;
};

// Runs passes until the user leaves with Esc or done() holds.
void run_input_loop(App& app, const LineDialog& d);

// The end of the loop for every such dialog: the snapshot emptied, F1 to
// HELP, the general error text again, Esc unbound, the cursor off and the
// window (saved by fenster) removed.
void close_line_dialog(App& app, int z1, int s1, int bottom, int right, const std::string& window);

}  // namespace karteo
