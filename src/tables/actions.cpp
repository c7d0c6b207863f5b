#include "tables/actions.h"

#include "app/action_table.h"
#include "tables/structure_view.h"
#include "tables/table_helpers.h"

namespace karteo {

void register_table_actions(App& app) {
    add_menu_action(app, "PROZ1_1", [](App& a, MenuContext& m) { proz1_1(a, m); });
    add_menu_action(app, "PROZ1_2", [](App& a, MenuContext& m) { proz1_2(a, m); });
    add_menu_action(app, "PROZ1_8", [](App& a, MenuContext& m) { proz1_8(a, m); });
    add_menu_action(app, "PROZ1_9", [](App& a, MenuContext& m) { proz1_9(a, m); });
}

}  // namespace karteo
