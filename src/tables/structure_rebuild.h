// Rebuilding the open table with a changed structure (the structure
// editor's "J" on a table that exists).
//
// The new, empty table "_temp1.dbf" is created from the structure table
// "_temp.dbf"; every record of the old table not marked deleted is appended
// to it and each field of the new structure takes the old field of the
// same name, converted as REPLACE converts (a shorter character field cuts
// the text; memo texts are carried into the new memo file). Only when the
// new table is complete does it replace the old table and memo file, in
// one commit of the engine (xb::replace_table): a crash at any point leaves
// the old files or the new ones. A value that cannot be stored in its new
// field (the engine's "type mismatch" or "data width error") stops the
// rebuild before anything was replaced: the scratch files are removed, the
// old table is opened again and the error goes on to the error handler.
// The program's index of the old table ("I_" + alias) is erased before the
// commit, so no index of the old structure is ever opened with the new one.
#pragma once

#include <string>

#include "app/app.h"

namespace karteo {

// Filter, sort and index switched off and their menu texts "AUS".
void reset_table_switches(App& app);

// Rebuilds _DIR + dateiname from the structure table _DIR + structure
// (closed). All tables are closed first; afterwards the rebuilt table is
// open exclusively in area 1. Returns the number of records carried over.
// The new table is "_temp1.dbf" unless a table involved or a file in _DIR
// is named so (scratch_table_for).
long rebuild_table(App& app, const std::string& dateiname, const std::string& structure = "_temp.dbf");

}  // namespace karteo
