// The run-time error handlers (EXPR_ERROR, UNDEF_ERRO, MISC_ERROR,
// DB_ERROR, PRINT_ERRO), NEW_FEHLER and the error log LOG_FEHLER.
//
// Two situations, told apart by the error kind _ERRORART (app/recovery.h):
//   neu        -- an unexpected error: the general five-line message with the
//                 detail line, one log file "F" + five digits + ".ERR" in the
//                 current directory, BREAK to the main loop.
//   any other  -- a user expression failed inside a dialog: the dialog's own
//                 lines, the table reopened (exclusively) from the recovery
//                 snapshot (table, index, filter; the filter dropped when the
//                 snapshot says clear_filter), the snapshot's screen, BREAK
//                 back into the dialog's recovery point. Nothing is logged.
//                 The handlers read only the snapshot, never which dialog.
// The printer handler asks to retry (returns true) or breaks.
// Every handler except the printer's ends with xb::Break.
#pragma once

#include <optional>
#include <string>

#include "runtime/value/error.h"
#include "app/app.h"

namespace karteo {

// Makes the next run-time error an unexpected one again: the general error
// text and kind neu (start-up and every closing user-expression dialog).
void new_fehler(App& app);

// Writes one log file for the error and returns its name; nullopt when the
// drive write test gave up. handler: the log name ("EXPR_ERROR", ...).
std::optional<std::string> log_fehler(App& app, const std::string& handler, const xb::Error& e,
                                      const std::string& fourth);

// The unexpected-error box (general text, detail line, one log) for an
// error the caller recovers from itself: it returns instead of breaking
// (a failed memo save goes back to the editor with its text).
void report_error(App& app, const xb::Error& e);

[[noreturn]] void expr_error(App& app, const xb::Error& e);
[[noreturn]] void undef_erro(App& app, const xb::Error& e);
[[noreturn]] void misc_error(App& app, const xb::Error& e);
[[noreturn]] void db_error(App& app, const xb::Error& e);
// true: retry the output; otherwise throws xb::Break.
bool print_erro(App& app, const xb::Error& e);

// Hands the error to the handler of its class (the recovery points use it
// for errors that reach them undispatched). Returns only for a printer retry.
bool handle_error(App& app, const xb::Error& e);

// Seconds since midnight as SECONDS() reports them (the runtime's wall time,
// which follows the console clock), so waits for the next second run on the
// same clock as everything else.
double seconds_of_day(App& app);

// Registers the handlers with the runtime's error dispatch and BALKEN with
// its function table, where the runtime has them.
void register_runtime_hooks(App& app);

}  // namespace karteo
