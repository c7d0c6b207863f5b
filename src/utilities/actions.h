// The menu actions of the utilities folder: "Verbinden" (PROZ1_4),
// "Relation" (PROZ5_2) and "Statistik" (PROZ5_3).
#pragma once

#include "app/app.h"

namespace karteo {

void register_utilities_actions(App& app);

}  // namespace karteo
