// The menu actions of the query folder: "Indexpflege", "Filterung",
// "Sortieren", "Indizieren" (PROZ2_4 to PROZ2_7) and every entry of
// "Suchen/Löschen" (PROZ3_1 to PROZ3_9).
#pragma once

#include "app/app.h"

namespace karteo {

void register_query_actions(App& app);

}  // namespace karteo
