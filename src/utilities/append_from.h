// Append-from: the menu action "Verbinden" (PROZ1_4) and _APPEND_FR, which
// appends to the current table every record of another table of the
// directory whose field names all occur in the current table.
#pragma once

#include <string>

#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

bool _append_fr(App& app, int top, int left, const std::string& colour);
void proz1_4(App& app, MenuContext& menu);

}  // namespace karteo
