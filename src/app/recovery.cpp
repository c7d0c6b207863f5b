/*
 * Captures the current table and screen for a dialog and keeps them in the globals while it is
 * open. The snapshot is taken first and then moved into place by open_recovery; close_recovery
 * marks it closed.
 */
#include "app/recovery.h"

#include "app/app.h"
#include "app/engine.h"

namespace karteo {

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::neu: return "neu";
        case ErrorKind::filter: return "FILTER";
        case ErrorKind::index: return "INDEX";
        case ErrorKind::suchen: return "SUCHEN";
        case ErrorKind::loeschen: return "LOESCHEN";
        case ErrorKind::widerufen: return "WIDERUFEN";
        case ErrorKind::ersetzen: return "ERSETZEN";
    }
    return "neu";
}

RecoverySnapshot snapshot_of_current_table(App& app, ErrorKind kind) {
    auto& area = workspace(app).current();
    RecoverySnapshot s;
    s.table = area.alias();
    // With alias KUNDEN the index name becomes "I_KUNDEN"; otherwise it stays empty.
    if (app.globals()._indexon) s.index = "I_" + s.table;
    s.filter = area.filter_text();
    s.screen = app.console().save_screen();
    s.clear_filter = kind == ErrorKind::filter;
    return s;
}

void open_recovery(App& app, ErrorKind kind, const std::vector<std::string>& lines,
                   RecoverySnapshot snapshot) {
    auto& g = app.globals();
    g._errorart = kind;
    g._errortext.fill("");
    int i = 1;
    // Slots run from 1 to 5; a sixth line throws "subscript range" before the snapshot is stored.
    for (const auto& l : lines) g._errortext[i++] = l;
    g.recovery = std::move(snapshot);
}

// Only the alias marks the state, so the other fields keep their old values.
void close_recovery(App& app) { app.globals().recovery.table.clear(); }

}  // namespace karteo
