/*
 * Ties three menu action names to the functions behind them; each lambda only passes the
 * application and the menu context on.
 */
#include "browse/actions.h"

#include "app/action_table.h"
#include "browse/browser.h"
#include "browse/record_form.h"

namespace karteo {

void register_browse_actions(App& app) {
    add_menu_action(app, "PROZ2_1", [](App& a, MenuContext& m) { proz2_1(a, m); });
    add_menu_action(app, "PROZ2_2", [](App& a, MenuContext& m) { proz2_2(a, m); });
    add_menu_action(app, "PROZ2_3", [](App& a, MenuContext& m) { proz2_3(a, m); });
}

}  // namespace karteo
