/*
 * Runs a small input window again and again until the user presses Esc or the dialog reports that
 * its work is done. Each pass binds the keys, builds the fields and reads them inside a recovery
 * point, so a run-time error ends the pass and not the dialog. The caller opens the window and the
 * recovery before the loop and undoes both with the closing function afterwards.
 */
#include "query/line_dialog.h"

#include "app/engine.h"
#include "app/recovery.h"
#include "errors/handlers.h"
#include "errors/recovery_point.h"
#include "runtime/console/keys.h"
#include "tables/structure_view.h"
#include "ui/dialog.h"
#include "ui/menu_choice.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

xb::Value entry_text(std::string text, int length) {
    text.resize(static_cast<std::size_t>(length), ' ');
    return xb::Value::chr(std::move(text));
}

bool refuse_empty_table(App& app, const std::string& second_line) {
    auto& area = workspace(app).current();
    if (area.used() && area.lastrec() > 0) return false;
    app.console().tone(100, 1);
    notice(app, {"Die aktuelle Tabelle besitzt noch keinen Datensatz!", second_line});
    return true;
}

void bind_stopdir(App& app) {
    app.console().set_key(xb::key::esc, "_STOPDIR", [&app](const xb::KeyCall&) { _stopdir(app); });
}

void run_input_loop(App& app, const LineDialog& d) {
    auto& g = app.globals();
    auto& con = app.console();
    for (bool finished = false; !finished;) {
        if (d.bind_f1) d.bind_f1();
        con.set_color(d.colour);
        const bool ran = recovery_point(app, [&] {
            con.set_cursor(true);
            bind_stopdir(app);
            bind_mouse_key(app, MouseHandler::Proz);
            if (d.marker_col >= 0) con.say(d.z1, d.marker_col, "?");
            g._mpos[1] = d.z1;
            g._mpos[2] = d.s1;
            if (d.marker_col >= 0) g._mpos[4] = d.marker_col;
            g._f1da = static_cast<bool>(d.bind_f1);
            xb::GetList gets(app.rt());
            d.fields(gets);
            native::setmrc(app, d.z1, d.s1);
            gets.read();
            g._f1da = false;
            for (int i = 1; i <= 4; ++i) g._mpos[i] = -1;
            unbind_mouse_key(app);
            // Esc ends the loop even when done() is false; otherwise a read that ended without
            // success starts another pass.
            finished = con.last_key() == xb::key::esc || d.done();
        });
        // A pass broken off in the read never reached the lines that reset the flag and set
        // finished, so the flag is cleared here and the loop asks again.
        if (!ran) {
            g._f1da = false;
            if (d.broken) d.broken();
        }
    }
}

void close_line_dialog(App& app, int z1, int s1, int bottom, int right, const std::string& window) {
    auto& con = app.console();
    close_recovery(app);
    bind_f1(app);
    new_fehler(app);
    con.clear_key(xb::key::esc);
    con.set_cursor(false);
    rest_scree(app, z1, s1, bottom, right, window);
}

}  // namespace karteo
