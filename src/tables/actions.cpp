/*
 * Binds the table folder's procedures to the names under which the menu looks them up. Each lambda
 * merely forwards the App and the menu context, so the procedures run when an entry is chosen, not
 * during registration.
 */
#include "tables/actions.h"

#include "app/action_table.h"
#include "tables/save_as.h"
#include "tables/structure_editor.h"
#include "tables/structure_view.h"
#include "tables/table_helpers.h"

namespace karteo {

void register_table_actions(App& app) {
    add_menu_action(app, "PROZ1_1", [](App& a, MenuContext& m) { proz1_1(a, m); });
    add_menu_action(app, "PROZ1_2", [](App& a, MenuContext& m) { proz1_2(a, m); });
    add_menu_action(app, "PROZ1_3", [](App& a, MenuContext& m) { proz1_3(a, m); });
    add_menu_action(app, "PROZ1_6", [](App& a, MenuContext& m) { proz1_6(a, m); });
    add_menu_action(app, "PROZ1_7", [](App& a, MenuContext& m) { proz1_7(a, m); });
    add_menu_action(app, "PROZ1_8", [](App& a, MenuContext& m) { proz1_8(a, m); });
    add_menu_action(app, "PROZ1_9", [](App& a, MenuContext& m) { proz1_9(a, m); });
}

}  // namespace karteo
