// Table helpers: opening a table and appending a blank record with the
// lock-conflict retry (USENET, APPENDNET), creating a table from a structure
// description (CREATE_), and the menu actions "Öffnen" and "Schließen"
// (PROZ1_1, PROZ1_2).
//
// Every table the program opens goes through usenet(); every blank record
// it appends through appendnet(). A table held by another process is tried
// twice, each failure followed by a wait of up to one second that a key ends
// (the key is swallowed); then the user is asked whether to try again. A
// declined question abandons the running menu action: the helper throws
// xb::Break, which unwinds to the innermost recovery point. Other failures
// (missing file, not a table, missing memo file) propagate as the engine's
// xb::Error for the database error handler.
//
// The engine's default open mode is exclusive and the program never changes
// it, so usenet(name, false) opens exclusively too; nothing opens SHARED.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/db/workspace.h"
#include "app/app.h"
#include "app/action_table.h"

namespace karteo {

// Closes the current area's table, then opens name (a DOS path, usually
// _DIR + file name) in it; throws xb::Break when the user
// gives up.
void usenet(App& app, const std::string& name, bool exclusive);
// After an open: a code page byte the engine does not know (the table reads
// in the default code page) is noted for the status row (_CPNOTICE).
void note_unknown_code_page(App& app, const xb::WorkArea& area);
// APPEND BLANK in the current area with the same retry; the new record is
// current afterwards. Throws xb::Break when the user gives up.
void appendnet(App& app);
// newfile and structfile are DOS paths; an empty structfile makes an empty
// structure table (FIELD_NAME C10, FIELD_TYPE C1, FIELD_LEN N3, FIELD_DEC
// N3). The current area is left without a table. Throws xb::Break when the
// drive cannot be written and the user gave up. A table made from another
// (the restructure, save as) passes that table's code page byte
// (WorkArea::code_page_mark()); without it the new table gets the default's.
void create_(App& app, const std::string& newfile, const std::string& structfile,
             std::optional<std::uint8_t> code_page_mark = std::nullopt);

// The table-name dialog: a window at (row, col) with the entry "*.DBF"
// (55 characters, 15 visible), checked by _VALI case 5. Writes the trimmed
// entry into dateiname; false on Esc or an empty entry.
bool _dbfnam(App& app, const std::string& colour, int row, int col, std::string& dateiname);

// "Öffnen": relation question, close everything, file chooser, open.
void proz1_1(App& app, MenuContext& menu);
// "Schließen": reset the table state, report, close everything.
void proz1_2(App& app, MenuContext& menu);

}  // namespace karteo
