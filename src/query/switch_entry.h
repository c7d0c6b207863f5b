// The "EIN"/"AUS" entries of the "Bearbeiten" pull-down (filter, sort and
// index switch): relabelling the entry in the catalogue and redrawing it in
// the open pull-down as the menu engine's image of the current entry.
#pragma once

#include "app/action_table.h"
#include "app/app.h"
#include "app/enabling.h"

namespace karteo {

// The switch's entry ends in "EIN" (on) or "AUS". When it is the open
// pull-down's current entry, it is redrawn there in the normal entry
// colours and stored as the menu's image of that entry.
void set_switch_entry(App& app, MenuContext& menu, Switch item, bool on);

}  // namespace karteo
