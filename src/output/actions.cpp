/*
 * Ties menu action names to the output functions, so the menu reaches them through the action
 * table alone. The lambdas capture nothing and get the App and menu context at each call.
 */
#include "output/actions.h"

#include "app/action_table.h"
#include "output/ascii_export.h"
#include "output/ascii_import.h"
#include "output/label_print.h"
#include "output/list_print.h"
#include "output/name_checks.h"
#include "output/text_editor.h"
#include "tables/delete_files.h"

namespace karteo {

void register_output_actions(App& app) {
    add_menu_action(app, "PROZ4_1", [](App& a, MenuContext& m) { proz4_1(a, m); });
    add_menu_action(app, "PROZ4_2", [](App& a, MenuContext& m) { proz4_2(a, m); });
    add_menu_action(app, "PROZ4_3", [](App& a, MenuContext& m) { proz4_3(a, m); });
    add_menu_action(app, "PROZ4_4", [](App& a, MenuContext& m) { proz4_4(a, m); });
    // The delete action takes _masknam as an argument, so its code needs no knowledge of this
    // folder's mask dialog.
    add_menu_action(app, "PROZ1_5", [](App& a, MenuContext& m) { proz1_5(a, m, _masknam); });
    add_menu_action(app, "PROZ5_1", [](App& a, MenuContext& m) { proz5_1(a, m); });
}

}  // namespace karteo
