/*
 * Ties the menu engine to the program's functions through lambdas kept in the globals' hooks and
 * in the action table. Leaving starts at the exit hook or the menu item, passes the question in
 * proz1_10 and ends in shutdown, which throws xb::Quit and so never returns to its caller.
 */
#include "shell/actions.h"

#include "app/engine.h"
#include "browse/actions.h"
#include "output/actions.h"
#include "query/actions.h"
#include "tables/actions.h"
#include "ui/message_box.h"
#include "ui/native/native.h"
#include "ui/status.h"
#include "utilities/actions.h"
#include "utilities/help.h"
#include "ui/dialog.h"

namespace karteo {

void install_menu_hooks(App& app) {
    auto& hooks = app.globals().hooks;
    hooks.exit = [](App& a) { proz1_10(a); };
    hooks.help = [](App& a, const std::string& proc, int line, const std::string& var) {
        help(a, proc, line, var);
    };
    // _fmenline is read at each call, so the hook follows a colour set loaded after registration.
    hooks.table_status = [](App& a, int kind) { _aktdbfdat(a, a.globals()._fmenline, kind); };
}

void register_menu_actions(App& app) {
    install_menu_hooks(app);
    // The exit item; the other actions are added by their folders below.
    add_menu_action(app, "PROZ1_10", [](App& a, MenuContext&) { proz1_10(a); });
    register_table_actions(app);
    register_browse_actions(app);
    register_query_actions(app);
    register_output_actions(app);
    register_utilities_actions(app);
}

void proz1_10(App& app) {
    xb::Proc proc(app.rt(), "PROZ1_10");
    auto& g = app.globals();
    g._proz_ = "P1_9";
    // The value returned here is put back only when the answer is not J, because shutdown throws
    // past the last line.
    const bool cursor = native::setcursor(app);
    if (ask(app, {"Wollen Sie wirklich die Anwendung " + g._versi2 + " beenden?"},
            {" ^Ja ", " ^Nein ", " ^Abbrechen "})
            .is('J'))
        shutdown(app);
    native::setcursor(app, cursor);
}

void shutdown(App& app) {
    auto& g = app.globals();
    auto& con = app.console();
    discard_scratch_files(app);
    if (g._dosjn) native::lightoff(app, 30);
    con.set_color("W/N");
    con.clear_screen();
    if (g._dosjn) native::lighton(app, 1);
    con.set_cursor(true);
    con.set_color(g._aktfarb);
    native::mreset(app);
    native::defaultrgb(app);
    con.restore_palette();
    // Unwinding runs the destructors on the way out, such as that of proc in proz1_10.
    throw xb::Quit{0};
}

}  // namespace karteo
