// Replacing a table by a complete new one in one commit.
//
// A table rebuilt outside the engine's own rewrites (the program's structure
// change builds a new table record by record in a work area) is put in
// place of the old one here: the new .DBF and, when it has memo fields, its
// .DBT are fsynced and renamed over the old files through one commit file
// (commit_replacements), so that a crash at any point leaves either the old
// files or the new ones; an interrupted commit is completed by the next USE
// of the table. An old memo file the new structure no longer needs is
// removed after the commit. Neither table may be open in any work area; a
// target another process holds open raises "file in use".
#pragma once

#include <string_view>

namespace xb {

class Workspace;

// Puts the table new_dos (with its memo file) in place of target_dos. new_dos
// is gone afterwards. On failure before the commit the old files stand.
void replace_table(Workspace& ws, std::string_view new_dos, std::string_view target_dos);

}  // namespace xb
