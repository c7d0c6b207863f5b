// SETZE_SORT: the sort switch. Off: a field list and an order list, then
// the table is sorted into its copy "_" + name (an existing copy replaced),
// which becomes the current table. On: the unsorted file is reopened, or a
// message tells that it is gone and the copy stays current.
//
// Either way the table is reopened: a filter in force is set again on the
// reopened table and counted, and the index mode is switched off with its
// entry, so the status line never claims what is not in force.
#pragma once

#include <string>

#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

bool setze_sort(App& app, MenuContext& menu, const std::string& colour, int z1, int s1);

void proz2_6(App& app, MenuContext& menu);

}  // namespace karteo
