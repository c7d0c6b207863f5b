/*
 * Runs the selected menu item between a save and a restore of the screen rows below the menu bar,
 * and binds two keys to hooks that are called only when the key is pressed.
 */
#include "ui/menu_choice.h"

#include "app/enabling.h"
#include "app/engine.h"
#include "app/key_names.h"
#include "ui/window.h"

namespace karteo {

void menuechoic(App& app, MenuContext& menu) {
    xb::Proc proc(app.rt(), "MENUECHOIC");
    auto& g = app.globals();
    auto& con = app.console();
    const std::string saved = save_scree(app, 2, 0, g._zmessage, 79);
    const int h = g._hmenwahl, u = g._umenwahl;
    const std::string name = action_name(h, u);
    if (!table_open(app)) {
        close_databases(app);
        freigabe(app);
    }
    // Each heading owns ten slots, so heading 2, item 3 reads slot 13. The flag is read after the
    // no-table fallback, so that it reflects the state left by it.
    if (g._menpktok[(h - 1) * 10 + u]) run_menu_action(app, name, menu);
    con.set_cursor(false);
    rest_scree(app, 2, 0, g._zmessage, 79, saved);
    bind_alt_x(app);
}

void bind_alt_x(App& app) {
    app.console().set_key(taste::alt_x, "PROZ1_10", [&app](const xb::KeyCall&) { run_exit_hook(app); });
}

void bind_f1(App& app) {
    app.console().set_key(taste::f1, "HELP", [&app](const xb::KeyCall& call) {
        run_help_hook(app, call.proc, call.line, call.var);
    });
}

}  // namespace karteo
