// "Speichern ^unter" (PROZ1_3): the visible records of the open table
// (not marked deleted, passing the filter, in the current order) saved as a
// new table under a typed name; the open table stays open and current.
//
// Under a relation the combined records of both tables are saved by the
// relation module's _NEWDATEI; until that module exists the relation case
// saves the first table's records like any other (save_relation_records).
#pragma once

#include <string>

#include "app/app.h"
#include "ui/menu.h"

namespace karteo {

// COPY TO name of the visible records; returns the number written.
long save_visible_records(App& app, const std::string& name);

void proz1_3(App& app, MenuContext& menu);

}  // namespace karteo
