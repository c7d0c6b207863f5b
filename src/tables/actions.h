// The table folder's menu actions: "Öffnen" (PROZ1_1), "Schließen"
// (PROZ1_2), "Speichern unter" (PROZ1_3), the structure editor (PROZ1_6 new
// table, PROZ1_7 the open one), the structure view (PROZ1_8) and the
// directory change (PROZ1_9). "Löschen" (PROZ1_5) asks its mask through the
// output folder's dialog and is registered there.
#pragma once

#include "app/app.h"

namespace karteo {

// Adds PROZ1_1, PROZ1_2, PROZ1_3, PROZ1_6, PROZ1_7, PROZ1_8 and PROZ1_9 to
// the action table.
void register_table_actions(App& app);

}  // namespace karteo
