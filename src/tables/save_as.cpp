/*
 * Asks for a table name, refuses that of the open table, copies the live records into a new file
 * and confirms it in a box. proz1_3 drives the steps; under a relation run_newdatei gets the first
 * try and save_visible_records the rest.
 */
#include "tables/save_as.h"

#include "app/relation.h"
#include "runtime/value/text.h"

#include "runtime/db/workspace.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/file_actions_rules.h"
#include "tables/table_helpers.h"
#include "tables/validation_rules.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace karteo {

using namespace xb::literals;

namespace {

// _NEWDATEI of the relation module (through its hook) writes the combined
// records of both tables; without it the first table's records are saved.
long save_relation_records(App& app, const std::string& name) {
    // The 0 is no record count: run_newdatei has done the saving itself.
    if (run_newdatei(app, name)) return 0;
    return save_visible_records(app, name);
}

}  // namespace

long save_visible_records(App& app, const std::string& name) {
    xb::WorkArea& area = workspace(app).current();
    // The copy moves the record pointer, so the user's position is taken before and set again
    // after.
    const std::uint32_t at = area.recno();
    long written = area.copy_to(app.globals()._dir + name, xb::Scope::all(".NOT. DELETED()"));
    area.go_to(at);
    return written;
}

void proz1_3(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ1_3");
    auto& g = app.globals();
    g._proz_ = "P1_3";
    std::string name;
    if (!_dbfnam(app, g._fnwin, 7, 13, name)) return;
    // Saving under this name would overwrite the file being read, so it is refused before anything
    // is written.
    if (names_same_table(name, g.dateiname)) {
        app.console().tone(800, 2);
        notice(app, {"Eine Speicherung ist nicht möglich, da eine Datei"_cp,
                     "mit dem selben Namen gerade geöffnet ist!"_cp});
        return;
    }
    if (g._relok)
        save_relation_records(app, name);
    else
        save_visible_records(app, name);
    app.console().tone(100, 1);
    notice(app, {"Die aktuellen Datensätze wurden nun"_cp, "in die Tabelle '" + xb::upper(name) + "' abgespeichert!"});
}

}  // namespace karteo
