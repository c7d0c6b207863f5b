// Item enabling (FREIGABE and the enabling states) and the "EIN"/"AUS"
// switch labels of the menu catalogue.
//
// Enabling states (_MENPKTOK, index (h - 1) * 10 + u):
//   no table   -- freigabe: items 1.1 1.5 1.6 1.9 1.10 4.4 5.1 5.2
//   table open -- set_table_open_enabling: all 50
//   relation   -- set_relation_enabling: all but 1.4 1.6 1.7 2.6 3.7 5.2
// Every change after start sets _WAHLCHANG so the open pull-down is redrawn.
#pragma once

#include "app/app.h"

namespace karteo {

// Back to "no table": switches off filter, sort and index (labels "AUS"),
// forgets the table name, shows "no table" in the status row and enables
// only the items that need no table.
void freigabe(App& app);
void set_table_open_enabling(App& app);
void set_relation_enabling(App& app);

// The switch items whose label ends in "EIN" or "AUS": filter, sort and
// index (items 2.5 to 2.7) and exact comparison (item 3.4).
enum class Switch { filter, sort, index, exact };
// Sets the switch item's label to "EIN" (on) or "AUS" (off), keeping the
// label text and its column ("^Indizieren      AUS").
void set_switch_label(App& app, Switch item, bool on);

}  // namespace karteo
