// The table folder's menu actions: "Öffnen" (PROZ1_1), "Schließen"
// (PROZ1_2), the structure view (PROZ1_8) and the directory change (PROZ1_9).
#pragma once

#include "app/app.h"

namespace karteo {

// Adds PROZ1_1, PROZ1_2, PROZ1_8 and PROZ1_9 to the action table.
void register_table_actions(App& app);

}  // namespace karteo
