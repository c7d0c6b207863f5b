/*
 * Moves the menu between its enabling states and writes the switch endings into the catalogue
 * labels. Each state function refills all fifty flags before setting exceptions, so nothing
 * carries over from the previous state, and raises _wahlchang; set_switch_label changes only the
 * text.
 */
#include "app/enabling.h"

#include "app/action_table.h"

namespace karteo {

namespace {
struct SwitchItem {
    int heading, item;
    const char* text;
};
SwitchItem switch_item(Switch s) {
    switch (s) {
        case Switch::filter: return {2, 5, "^Filterung       "};
        case Switch::sort: return {2, 6, "^Sortieren       "};
        case Switch::index: return {2, 7, "^Indizieren      "};
        case Switch::exact: return {3, 4, "^Exakter Vergleich "};
    }
    return {2, 5, "^Filterung       "};
}
}  // namespace

void set_switch_label(App& app, Switch s, bool on) {
    const SwitchItem it = switch_item(s);
    // Builds the label anew from the fixed text, so repeated calls do not pile up endings.
    app.globals()._umenpkt[it.heading][it.item] = std::string(it.text) + (on ? "EIN" : "AUS");
}

void freigabe(App& app) {
    xb::Proc proc(app.rt(), "FREIGABE");
    auto& g = app.globals();
    g._sorton = g._filteron = g._indexon = false;
    set_switch_label(app, Switch::filter, false);
    set_switch_label(app, Switch::sort, false);
    set_switch_label(app, Switch::index, false);
    g.dateiname.clear();
    // The name is already empty here, so a hook that reads it finds none.
    run_table_status_hook(app, 0);
    g._menpktok.fill(false);
    // Flag 34 is (4 - 1) * 10 + 4, item 4.4.
    for (int flag : {1, 5, 6, 9, 10, 34, 41, 42}) g._menpktok[flag] = true;
    g._wahlchang = true;
    g._relok = false;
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

}  // namespace karteo
