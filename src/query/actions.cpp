/*
 * Connects the names of the query menu actions with the functions that carry them out.
 * register_query_actions() hands one small forwarding function per name to the action table of the
 * given App; the work itself starts only when such an entry is called.
 */
#include "query/actions.h"

#include "query/delete_dialog.h"
#include "query/filter_dialog.h"
#include "query/index_build.h"
#include "query/replace_dialog.h"
#include "query/search_dialog.h"
#include "query/sort_dialog.h"
#include "app/action_table.h"

namespace karteo {

void register_query_actions(App& app) {
    // The lambdas capture nothing and use the App and MenuContext passed at the call, so no entry
    // holds a reference to this function's argument.
    add_menu_action(app, "PROZ2_4", [](App& a, MenuContext& m) { proz2_4(a, m); });
    add_menu_action(app, "PROZ2_5", [](App& a, MenuContext& m) { proz2_5(a, m); });
    add_menu_action(app, "PROZ2_6", [](App& a, MenuContext& m) { proz2_6(a, m); });
    add_menu_action(app, "PROZ2_7", [](App& a, MenuContext& m) { proz2_7(a, m); });
    add_menu_action(app, "PROZ3_1", [](App& a, MenuContext& m) { proz3_1(a, m); });
    add_menu_action(app, "PROZ3_2", [](App& a, MenuContext& m) { proz3_2(a, m); });
    add_menu_action(app, "PROZ3_3", [](App& a, MenuContext& m) { proz3_3(a, m); });
    add_menu_action(app, "PROZ3_4", [](App& a, MenuContext& m) { proz3_4(a, m); });
    add_menu_action(app, "PROZ3_5", [](App& a, MenuContext& m) { proz3_5(a, m); });
    add_menu_action(app, "PROZ3_6", [](App& a, MenuContext& m) { proz3_6(a, m); });
    add_menu_action(app, "PROZ3_7", [](App& a, MenuContext& m) { proz3_7(a, m); });
    add_menu_action(app, "PROZ3_8", [](App& a, MenuContext& m) { proz3_8(a, m); });
    add_menu_action(app, "PROZ3_9", [](App& a, MenuContext& m) { proz3_9(a, m); });
}

}  // namespace karteo
