// The browse folder's menu actions: the browser of the open table (PROZ2_1)
// and the record form (PROZ2_2 appending, PROZ2_3 changing).
#pragma once

#include "app/app.h"

namespace karteo {

// Adds PROZ2_1, PROZ2_2 and PROZ2_3 to the action table.
void register_browse_actions(App& app);

}  // namespace karteo
