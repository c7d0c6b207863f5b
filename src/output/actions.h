// The output folder's menu actions: "Listenausdruck" (PROZ4_1),
// "Etikettenausdruck" (PROZ4_2), "Daten-Export (ASCII)" (PROZ4_3).
#pragma once

#include "app/app.h"

namespace karteo {

// Adds PROZ4_1, PROZ4_2 and PROZ4_3 to the action table.
void register_output_actions(App& app);

}  // namespace karteo
