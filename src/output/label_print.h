// Label printing (DRUCK_ETIK) and the menu action "Etikettenausdruck"
// (PROZ4_2): one label per record, the chosen fields one below the other.
//
// A label taller than the rows above a page's footer cannot be printed:
// the dialog says so and prints nothing (see label_print_rules.h).
#pragma once

#include <string>

#include "app/app.h"
#include "app/action_table.h"

namespace karteo {

// False when cancelled; true otherwise, also when the printer was not ready.
bool druck_etik(App& app, int top, int left, const std::string& colour);
void proz4_2(App& app, MenuContext& menu);

}  // namespace karteo
