/*
 * Runs the picker in which the user numbers the fields to output, and the settings form that
 * follows it. order_picker works on the caller's OrderState and leaves the numbering there;
 * rangachoi_answer decides what a key or click means, while this code does the screen, keyboard
 * and mouse work. After a true result the picker's window is still up, and read_settings_form
 * removes it together with its own and binds Alt-X again.
 */
#include "output/field_order.h"

#include "runtime/db/workspace.h"
#include "runtime/forms/achoice.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/action_table.h"
#include "ui/menu_choice.h"
#include "ui/status.h"
#include "app/engine.h"
#include "app/relation.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

std::vector<OrderField> table_order_fields(App& app) {
    std::vector<OrderField> out;
    for (const xb::FieldInfo& f : workspace(app).current().structure())
        out.push_back({f.name, f.type, f.length, f.decimals});
    return out;
}

std::vector<OrderField> list_order_fields(App& app) {
    if (!app.globals()._relok) return table_order_fields(app);
    std::vector<OrderField> out;
    for (const RelField& f : field_list(app)) out.push_back({f.name, f.type, f.length, f.decimals});
    return out;
}

int szusatz(App& app) { return app.globals()._relok ? 9 : 0; }

void remove_window(App& app, const PickerWindow& win) {
    rest_scree(app, win.top, win.left, win.bottom, win.right, win.image);
}

int read_settings_form(App& app, const std::string& colour, int top, int left, int bottom,
                       const PickerWindow& pick, const std::function<void(xb::GetList&)>& add) {
    auto& g = app.globals();
    auto& con = app.console();
    const int right = left + 56;
    const std::string image = fenster(app, top, left, bottom, right, colour, g._rtyp[4], true);
    // order_picker keeps the row of its scroll arrows here; -1 is no screen row.
    g._mpos[3] = -1;
    con.set_cursor(true);
    xb::GetList gets(app.rt());
    add(gets);
    bind_mouse_key(app, MouseHandler::Proz);
    native::setmrc(app, top, left);
    const int last = gets.read();

    unbind_mouse_key(app);
    bind_alt_x(app);
    con.set_cursor(false);
    con.set_color(colour);
    native::mouseoff(app);
    // The form's image was saved with the picker still on screen, so it goes back first and the
    // picker's image second. The other order could bring parts of the picker back.
    rest_scree(app, top, left, bottom, right, image);
    remove_window(app, pick);
    native::mouseon(app);
    return last;
}

bool order_picker(App& app, const std::string& colour, int top, int left, int extra, OrderState& s,
                  PickerWindow& win) {
    xb::Proc p(app.rt(), "_RANGACHOI");
    auto& g = app.globals();
    auto& con = app.console();
    con.clear_key(301);
    win = {top, left + 15, top + 9, left + 46 + extra, ""};
    win.image = fenster(app, win.top, win.left, win.bottom, win.right, colour, g._rtyp[3], true);

    s.escapekey = false;
    s.firstpkt = 1;
    s.aktpkt = 1;
    const std::string row22 = save_scree(app, 22, 0, 22, 79);
    {
        ColourGuard keep(app);
        zentr_(app, "Die Reihenfolge wird mit der RETURN-Taste festgelegt; weiter mit ALT-W", g._fmessage, 22);
    }
    // Finds the first slot holding "^" before the label is put up, since that slot is cleared at
    // the end. With none among the eight, hint becomes 9 and nothing is cleared.
    int hint = 1;
    while (hint <= 8 && g._fktkeys[hint] != "^") ++hint;
    fktzeile(app, 0, "ALT+W~-Nächstes Fenster"_cp);

    int result = 0;
    // Marking a field ends achoice, and the loop opens it again with the changed rows at firstpkt
    // and aktpkt. Alt-W also sets escapekey but leaves neupos at 0, so result stays 0 and the loop
    // ends; Esc ends it with escapekey false.
    for (;;) {
        g._mpos[1] = top;
        g._mpos[2] = left + 15;
        g._mpos[3] = top + 6;
        native::mouseoff(app);
        // The arrows stand in rows top + 6 and top + 7, where rangachoi_answer looks for clicks:
        // in the row of _mpos[3] and the one below.
        con.say(top + 6, left + 15, "\x1E");
        con.say(top + 7, left + 15, "\x1F");
        native::mouseon(app);
        // Cleared in each round, else the neupos of the last marked field would make Alt-W look
        // like another mark.
        s.neupos = 0;
        s.escapekey = false;
        const int m1 = g._mpos[1], m2 = g._mpos[2], m3 = g._mpos[3];
        auto callback = [&](int mode, int element, int row) {
            OrderInput in;
            if (mode != 0) {
                in.key = con.last_key();
                if (in.key == 255) {
                    native::mouseon(app);
                    in.left_button = native::meventbut(app, 1);
                    in.right_button = native::meventbut(app, 2);
                    in.click_row = native::meventrow(app);
                    in.click_col = native::meventcol(app);
                }
            }
            OrderAnswer a = rangachoi_answer(s, m1, m2, m3, mode, element, row, in);
            if (!a.keys.empty()) {
                std::string bytes;
                for (int k : a.keys) bytes += static_cast<char>(static_cast<unsigned char>(k));
                con.keyboard(bytes);
            }
            return a.code;
        };
        result = xb::achoice(app.rt(), top + 1, left + 17, top + 7, left + 43 + extra, s.rows, {}, callback,
                             s.firstpkt, s.aktpkt);
        if (result == 0 && s.neupos != 0) result = s.neupos;
        if (!s.escapekey || result == 0) break;
    }

    if (hint <= 8) fktzeile(app, hint, "");
    rest_scree(app, 22, 0, 22, 79, row22);
    if (order_cancelled(s, result)) {
        bind_alt_x(app);
        remove_window(app, win);
        return false;
    }
    return true;
}

}  // namespace karteo
