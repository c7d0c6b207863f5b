// Drive and directory helpers (DRIVENAME, CHDRIVE, CHDIR, DRIVEREADW) over
// the runtime's DOS drive mapping.
//
// Drives are the letters the file system maps (C: is the host root, others
// come from KARTEO_DRIVES). The write test of a drive creates a probe file
// in the drive's current directory and removes it again: it proves that a
// new file can be written there and leaves the directory as it was.
#pragma once

#include <span>
#include <string>

#include "runtime/os/filesystem.h"
#include "runtime/value/value.h"

namespace karteo::native {

// Drive number of a drive argument: a text's first letter ("A"/"a" = 1),
// "" or no argument = 0 (the current drive), a number = its low eight bits;
// -1 for any other argument or more than one.
int drive_number(std::span<const xb::Value> args);

// The current drive's letter.
std::string drivename(const xb::FileSystem& fs);
// Makes the drive current; false for drive 0, an invalid argument or a
// drive that is not mapped.
bool chdrive(xb::FileSystem& fs, std::span<const xb::Value> args);
// 0 on success, -3 path not found (also for a non-text argument), -5 access
// denied.
int chdir(xb::FileSystem& fs, const xb::Value& path);
// True when the drive's current directory accepts a new file (probe created
// and removed again).
bool drivereadw(xb::FileSystem& fs, std::span<const xb::Value> args);

}  // namespace karteo::native
