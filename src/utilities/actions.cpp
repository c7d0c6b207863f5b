/*
 * Binds three menu action names to their handlers and fills the newdatei hook in the globals, so
 * that code holding only the App can create a file through _newdatei.
 */
#include "utilities/actions.h"

#include "app/action_table.h"
#include "utilities/append_from.h"
#include "utilities/relation_dialog.h"
#include "utilities/statistics.h"

namespace karteo {

void register_utilities_actions(App& app) {
    add_menu_action(app, "PROZ1_4", [](App& a, MenuContext& m) { proz1_4(a, m); });
    add_menu_action(app, "PROZ5_2", [](App& a, MenuContext& m) { proz5_2(a, m); });
    add_menu_action(app, "PROZ5_3", [](App& a, MenuContext& m) { proz5_3(a, m); });
    app.globals().hooks.newdatei = [](App& a, const std::string& name) { return _newdatei(a, name); };
}

}  // namespace karteo
