// Making a result table the program's way: a structure table filled with
// one row per field, CREATE_ of the new table from it (which replaces an
// existing file through the engine's crash-safe rewrite), the structure
// table erased. The current area is left without a table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "runtime/db/workspace.h"

namespace karteo {

// structure_name: the work file ("temp.dbf", "_temp.dbf") under _DIR.
void make_table(App& app, const std::string& dos_name, const std::string& structure_name,
                const std::vector<xb::FieldInfo>& fields, std::optional<std::uint8_t> code_page_mark);

}  // namespace karteo
