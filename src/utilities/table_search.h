// The directory searches of the relation and append-from dialogs: every
// table of the current directory examined in directory order. A file that
// cannot be opened as a table (damaged, held by another program, not a
// table at all) is skipped without an error box for each.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "runtime/db/workspace.h"

namespace karteo {

// ADIR("*.DBF") of _DIR: the names in directory order.
std::vector<std::string> table_names(App& app);
// Opens each file in the current area, hands its structure to examine and
// closes it again; the area is empty afterwards.
void for_each_table(App& app, const std::vector<std::string>& files,
                    const std::function<void(const std::string& file, const std::vector<xb::FieldInfo>&)>& examine);

}  // namespace karteo
