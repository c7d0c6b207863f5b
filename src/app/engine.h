// The engine facade: the few table-engine and file services the program needs: whether a
// table is open in the current area (DBF()), CLOSE DATABASES, closing the
// current area's index files (SET INDEX TO), the DOS file system.
//
// They go to the runtime's work areas and file system. Kept in one place so
// the frame's procedures read as the program does (table_open(app)).
#pragma once

#include <string>

#include "runtime/db/workspace.h"
#include "runtime/os/filesystem.h"
#include "app/app.h"

namespace karteo {

xb::FileSystem& filesystem(App& app);
xb::Workspace& workspace(App& app);

// DBF() of the current area is not "".
bool table_open(App& app);
void close_databases(App& app);
void close_current_indexes(App& app);
// SET INDEX TO name in the current area (the index becomes controlling).
void open_index(App& app, const std::string& dos_name);
// INDEX ON key TO name in the current area.
void index_on(App& app, const std::string& key, const std::string& dos_name);
// Writes what the user just stored in the current area (a cell, a record
// of the form, a delete or recall, a memo, an appended record with the
// header's count) through to the table's files now, so that a killed
// process loses at most what is being typed. Every interactive step that
// changes a record ends with it; commands over many records call it once
// when they end.
void write_through(App& app);
// SET PRINTER TO (the default) and SET DEVICE TO SCREEN.
void reset_printer_channel(App& app);

// Scratch files this run made (index files "I_" + alias, "i_sound",
// "I_TEMP", ...) as DOS names; the shut-down erases them and no other file.
void note_scratch_file(App& app, const std::string& dos_name);
// The scratch file is gone (erased where it was used): a table the user
// makes later under its name is the user's.
void forget_scratch_file(App& app, const std::string& dos_name);
// Closes every table, then erases the noted scratch files (the scratch
// tables among them, such as the structure table or a search's result
// table): the shut-down's file steps, also taken when the program ends
// otherwise (a signal, Alt-C, the terminal gone), so no scratch file
// outlives it. A table of the user's named "_TEMP.DBF" stays.
void discard_scratch_files(App& app);

}  // namespace karteo
