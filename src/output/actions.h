// The output folder's menu actions: "Listenausdruck" (PROZ4_1),
// "Etikettenausdruck" (PROZ4_2), "Daten-Export (ASCII)" (PROZ4_3), the
// text editor (PROZ5_1) and "Löschen" of the Datei menu (PROZ1_5), whose
// file mask is asked by this folder's _MASKNAM.
#pragma once

#include "app/app.h"

namespace karteo {

// Adds PROZ1_5, PROZ4_1, PROZ4_2, PROZ4_3 and PROZ5_1 to the action table.
void register_output_actions(App& app);

}  // namespace karteo
