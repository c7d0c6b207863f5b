// The error kind and the recovery snapshot: what a dialog that tries a user
// expression (filter, index, search, delete, recall, replace conditions)
// leaves for the run-time error handlers, so that they restore the table
// and the screen and break back into the dialog without knowing which
// dialog it was.
//
// States of the snapshot (RecoverySnapshot::table tells them apart):
//   closed -- table empty: no dialog open; an error is unexpected (kind neu),
//             is logged and breaks to the main loop.
//   open   -- open_recovery() when the dialog opens: an error shows the
//             dialog's lines, reopens table, index and filter, restores the
//             screen, and breaks into the dialog's recovery point.
//   closed -- close_recovery() when the dialog closes (after Esc too); the
//             dialog then calls new_fehler (errors/handlers.h) for the
//             general text and kind neu.
//
// A dialog does:
//   open_recovery(app, ErrorKind::filter, {"Die von Ihnen angegebene ...",
//                 "Bitte eine neue Filterbedingung angeben!"},
//                 snapshot_of_current_table(app, ErrorKind::filter));
//   ... recovery_point (errors/recovery_point.h): apply the expression ...
//   close_recovery(app); new_fehler(app);
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karteo {

class App;

// _ERRORART: which situation a run-time error meets. Only neu (unexpected)
// differs in the handlers; the others name the dialog that set them.
enum class ErrorKind { neu, filter, index, suchen, loeschen, widerufen, ersetzen };

// The program's spelling of the kind ("neu", "FILTER", "INDEX", ...).
std::string_view error_kind_name(ErrorKind kind);

struct RecoverySnapshot {
    std::string table;          // _FEHLER1: alias to reopen; empty while no dialog is open
    std::string index;          // _FEHLER2: index file to reopen ("I_" + alias), or empty
    std::string filter;         // _FEHLER3: filter condition to restore, or empty
    std::string screen;         // _ERRWIN: whole screen at dialog start, restored after the message
    bool clear_filter = false;  // the failed expression was the filter itself: none afterwards
};

// The snapshot of the current table as the dialogs take it: its alias, "I_"
// + alias when the index mode is on, its filter, the whole screen, and
// clear_filter for the filter dialog. A dialog may change a field before
// handing it on (the group dialog has no index open: index = "").
RecoverySnapshot snapshot_of_current_table(App& app, ErrorKind kind);

// Sets the kind, the lines the error message shows (_ERRORTEXT 1.., the rest
// emptied; at most 5) and the snapshot.
void open_recovery(App& app, ErrorKind kind, const std::vector<std::string>& lines,
                   RecoverySnapshot snapshot);

// The dialog is closing: the handlers reopen nothing any more.
void close_recovery(App& app);

}  // namespace karteo
