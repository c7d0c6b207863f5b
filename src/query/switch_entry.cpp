#include "query/switch_entry.h"

#include "ui/native/native.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace karteo {

namespace {

// The switches' places in the catalogue.
int heading_of(Switch s) { return s == Switch::exact ? 3 : 2; }
int entry_of(Switch s) {
    switch (s) {
        case Switch::filter: return 5;
        case Switch::sort: return 6;
        case Switch::index: return 7;
        case Switch::exact: return 4;
    }
    return 0;
}

}  // namespace

void set_switch_entry(App& app, MenuContext& menu, Switch item, bool on) {
    auto& g = app.globals();
    auto& con = app.console();
    // The open pull-down's items are the catalogue's own array, so the
    // relabelled entry is what the pull-down shows.
    set_switch_label(app, item, on);
    const int entry = entry_of(item);
    if (!menu._umpkt || menu._umnr != heading_of(item) || g._umenwahl != entry) return;
    Array<std::string, 10>& items = *menu._umpkt;
    const int row = g._mzeile + 1 + entry, col = g._mspalte[menu._umnr];
    std::string text = items[entry];
    if (static_cast<int>(text.size()) < menu._breite) text.resize(static_cast<std::size_t>(menu._breite), ' ');
    native::mouseoff(app);
    {
        ColourGuard keep(app);
        con.set_color(g._fumenue);
        buchstabe_(app, row, col, text, g._fuletter);
    }
    menu._umenbild = con.save_screen(row, col, row, col + menu._breite);
}

}  // namespace karteo
