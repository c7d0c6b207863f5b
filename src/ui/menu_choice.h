// Running a chosen menu item (MENUECHOIC) and the two global key bindings
// (Alt-X to the exit question, F1 to the help), all through the action
// table and the hooks of app/action_table.h.
#pragma once

#include "app/action_table.h"

namespace karteo {

// Runs the chosen item's action "PROZ" + h + "_" + u when the item is
// enabled, first falling back to "no table" when the table went away; the
// screen below the menu bar comes back afterwards.
void menuechoic(App& app, MenuContext& menu);

// SET KEY ALT_X TO PROZ1_10 (the exit question), SET KEY F1 TO HELP.
void bind_alt_x(App& app);
void bind_f1(App& app);

}  // namespace karteo
