// Two table-file helpers the frame needs from start-up on: DRIVE_READ, the
// write test of the current drive, and DEL, which erases one file only
// after that test passed.
//
// The probe "_$._$" is created in the current DOS directory (not under
// _DIR) and removed at once; a file of that name that already exists is
// only opened for writing, never truncated or removed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace karteo {

// True when the current directory accepts a new file; on failure asks
// whether to try again, false when the user gives up.
bool drive_read(App& app);
// False (nothing erased) when the drive test gave up; otherwise erases the
// file (silently when it does not exist) and returns true.
bool del(App& app, const std::string& dos_name);
// The DOS names of the tables open in any work area: the user's tables a
// scratch table must not be named like (scratch_table_name).
std::vector<std::string> open_table_names(App& app);
// The names of the files in _DIR.
std::vector<std::string> directory_files(App& app);
// The name under _DIR for the scratch table `wanted` ("_temp.dbf"):
// scratch_table_name for the tables open and the other tables involved
// and the files in _DIR.
std::string scratch_table_for(App& app, std::string_view wanted, std::vector<std::string> involved, bool memo);

}  // namespace karteo
