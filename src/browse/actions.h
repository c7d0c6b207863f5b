// The browse folder's menu actions: the browser of the open table (PROZ2_1).
#pragma once

#include "app/app.h"

namespace karteo {

// Adds PROZ2_1 to the action table.
void register_browse_actions(App& app);

}  // namespace karteo
