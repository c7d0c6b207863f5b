// Online help (HELP, DOHELP): F1 shows the help text for the place where the
// user is, looked up in the help table of the help directory.
//
// The key is the running procedure's name (10 characters at most), the
// input variable's name (15 at most, "" outside READ) and the help code
// _PROZ_ padded to 10, all upper case and padded to 40. HELP leaves
// everything as it found it: work area, colour, cursor state and position,
// key bindings (all saved, cleared and restored, so F1 does nothing while
// the help is shown), mouse anchors. When the table or its memo file is
// missing, DOHELP creates an empty one and its index "help.ntx"; a missing,
// damaged or stale index (short of records added to the table) is built
// anew. A help directory that does not exist is said to be so. Both go through the
// table helpers (USENET, APPENDNET, CREATE_, DEL): a help table another
// program holds or a drive that cannot be written is asked about, and
// giving up abandons the help with xb::Break like any other action.
#pragma once

#include <string>

#include "app/app.h"

namespace karteo {

// The 40-character search key.
std::string help_key(const std::string& proc, const std::string& var, const std::string& proz);

void help(App& app, const std::string& proc, int line, const std::string& var);
void dohelp(App& app);

}  // namespace karteo
