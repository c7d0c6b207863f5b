// Statistics: the menu action "Statistik" (PROZ5_3) with its sub-menu, and
// SUMME_MITT, the sum, mean and count of a numeric field (of the combined
// field list while a relation is active).
#pragma once

#include <string>

#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

bool summe_mitt(App& app, const std::string& colour, int top, int left);
void proz5_3(App& app, MenuContext& menu);

}  // namespace karteo
