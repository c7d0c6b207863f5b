#include "shell/actions.h"

#include "runtime/value/cp437.h"
#include "shell/status.h"
#include "shell/tables_bridge.h"
#include "tables/table_helpers.h"
#include "ui/message_box.h"
#include "ui/native/native.h"
#include "ui/window.h"
#include "utilities/help.h"

namespace karteo {

using namespace xb::literals;

void add_menu_action(App& app, const std::string& name, MenuAction action) {
    app.globals().menu_actions[name] = std::move(action);
}

void register_menu_actions(App& app) {
    // The exit item; the other actions are added by their modules below.
    add_menu_action(app, "PROZ1_10", [](App& a, MenuContext&) { proz1_10(a); });
    register_table_actions(app);
}

bool menuechoic(App& app, MenuContext& menu) {
    xb::Proc proc(app.rt(), "MENUECHOIC");
    auto& g = app.globals();
    auto& con = app.console();
    const std::string saved = save_scree(app, 2, 0, g._zmessage, 79);
    const int h = g._hmenwahl, u = g._umenwahl;
    const std::string name = "PROZ" + std::to_string(h) + "_" + std::to_string(u);
    if (!table_open(app)) {
        close_databases(app);
        freigabe(app);
    }
    if (g._menpktok[(h - 1) * 10 + u]) {
        auto it = g.menu_actions.find(name);
        if (it != g.menu_actions.end()) {
            // The action may replace the table; hold a copy of the function.
            MenuAction action = it->second;
            action(app, menu);
        }
    }
    con.set_cursor(false);
    rest_scree(app, 2, 0, g._zmessage, 79, saved);
    bind_alt_x(app);
    return true;
}

bool freigabe(App& app) {
    xb::Proc proc(app.rt(), "FREIGABE");
    auto& g = app.globals();
    g._sorton = g._filteron = g._indexon = false;
    g._umenpkt[2][5] = "^Filterung       AUS";
    g._umenpkt[2][6] = "^Sortieren       AUS";
    g._umenpkt[2][7] = "^Indizieren      AUS";
    g.dateiname.clear();
    _aktdbfdat(app, g._fmenline, 0);
    g._menpktok.fill(false);
    for (int flag : {1, 5, 6, 9, 10, 34, 41, 42}) g._menpktok[flag] = true;
    g._wahlchang = true;
    g._relok = false;
    return true;
}

void set_table_open_enabling(App& app) {
    app.globals()._menpktok.fill(true);
    app.globals()._wahlchang = true;
}

void set_relation_enabling(App& app) {
    auto& g = app.globals();
    g._menpktok.fill(true);
    for (int flag : {4, 6, 7, 16, 27, 42}) g._menpktok[flag] = false;
    g._wahlchang = true;
}

void proz1_10(App& app) {
    xb::Proc proc(app.rt(), "PROZ1_10");
    auto& g = app.globals();
    g._proz_ = "P1_9";
    const bool cursor = native::setcursor(app);
    clear_message(app);
    g._mtext[1] = "Wollen Sie wirklich die Anwendung " + g._versi2 + " beenden?";
    g._mbutton[1] = " ^Ja ";
    g._mbutton[2] = " ^Nein ";
    g._mbutton[3] = " ^Abbrechen ";
    if (meldung(app) == "J") shutdown(app);
    native::setcursor(app, cursor);
}

void shutdown(App& app) {
    auto& g = app.globals();
    auto& con = app.console();
    auto& fs = filesystem(app);
    close_databases(app);
    fs.erase("_TEMP.DBF");
    for (const auto& f : g.scratch_files) fs.erase(f);
    g.scratch_files.clear();
    if (g._dosjn) native::lightoff(app, 30);
    con.set_color("W/N");
    con.clear_screen();
    if (g._dosjn) native::lighton(app, 1);
    con.set_cursor(true);
    con.set_color(g._aktfarb);
    native::mreset(app);
    native::defaultrgb(app);
    con.restore_palette();
    throw xb::Quit{0};
}

void bind_alt_x(App& app) {
    app.console().set_key(301, "PROZ1_10", [&app](const xb::KeyCall&) { proz1_10(app); });
}

void bind_f1(App& app) {
    app.console().set_key(28, "HELP", [&app](const xb::KeyCall& call) {
        help(app, call.proc, call.line, call.var);
    });
}

void note_scratch_file(App& app, const std::string& dos_name) {
    auto& files = app.globals().scratch_files;
    for (const auto& f : files)
        if (f == dos_name) return;
    files.push_back(dos_name);
}

}  // namespace karteo
