// The date of last update in a table's header (bytes 1..3) follows the
// calendar; the generators pin it so that the files they write are the same
// on every run.
#pragma once

#include <filesystem>

#include "runtime/os/file.h"

namespace karteo::tools {

// Sets the header date of the table file to 1.1.2025.
inline void pin_header_date(const std::filesystem::path& file) {
    xb::File f = xb::File::open(file.string(), xb::OpenMode::ReadWrite);
    const unsigned char ymd[3] = {125, 1, 1};
    f.write_at(1, ymd, 3);
    f.sync();
}

}  // namespace karteo::tools
