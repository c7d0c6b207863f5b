#include "query/actions.h"

#include "query/filter_dialog.h"
#include "query/index_build.h"
#include "query/sort_dialog.h"
#include "app/action_table.h"

namespace karteo {

void register_query_actions(App& app) {
    add_menu_action(app, "PROZ2_4", [](App& a, MenuContext& m) { proz2_4(a, m); });
    add_menu_action(app, "PROZ2_5", [](App& a, MenuContext& m) { proz2_5(a, m); });
    add_menu_action(app, "PROZ2_6", [](App& a, MenuContext& m) { proz2_6(a, m); });
    add_menu_action(app, "PROZ2_7", [](App& a, MenuContext& m) { proz2_7(a, m); });
}

}  // namespace karteo
