/*
 * Switches the open table between its original file and a sorted copy. With sorting off, the user
 * picks a field and then an order, the table is sorted into a new file in _dir, and that file
 * takes the table's place in the work area; with sorting on, the same call goes back to the
 * unsorted file. Both ways pass through one reopening step that carries the filter over and ends
 * index mode. The shared state is dateiname, which names the open file, and _sorton, which picks
 * the direction.
 */
#include "query/sort_dialog.h"

#include "app/engine.h"
#include "query/field_rows.h"
#include "query/filter_dialog.h"
#include "query/index_rules.h"
#include "query/switch_entry.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "tables/file_helpers.h"
#include "tables/table_helpers.h"
#include "ui/dialog.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/pickers.h"
#include "ui/status.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Writes two characters one below the other at col. The mouse is on afterwards, whatever its state
// was before.
void draw_arrows(App& app, int row, int col) {
    native::mouseoff(app);
    app.console().say(row, col, std::string(1, static_cast<char>(30)));
    app.console().say(row + 1, col, std::string(1, static_cast<char>(31)));
    native::mouseon(app);
}

// Opens name exclusively in the current area in place of the table there,
// carrying the filter over and switching the index mode off.
void reopen(App& app, MenuContext& menu, const std::string& name) {
    auto& g = app.globals();
    auto& area = workspace(app).current();
    // Read before usenet replaces the table, because the filter text belongs to the area being
    // replaced. An area without a table gives an empty text, and no filter is set later.
    const std::string filter = area.used() ? area.filter_text() : "";
    usenet(app, name, true);
    if (g._indexon) {
        g._indexon = false;
        set_switch_entry(app, menu, Switch::index, false);
        g._wahlchang = true;
    }
    // Needs both the switch and a text; the count is taken again after the filter is set on the
    // new table.
    if (g._filteron && !filter.empty()) {
        app.rt().guarded([&] { workspace(app).current().set_filter(filter); });
        count_filtered(app);
    }
}

void report(App& app, const std::vector<std::string>& lines) {
    app.console().tone(100, 1);
    notice(app, lines);
}

bool unsort(App& app, MenuContext& menu) {
    auto& g = app.globals();
    const std::string name = unsorted_name(g.dateiname);
    // The unsorted file lies where the sorted copy was written, in _DIR.
    if (!filesystem(app).file_exists(g._dir + name)) {
        // Tested before anything is changed, so the sorted table stays open and _sorton stays
        // true.
        report(app, {"Die unsortierte Datei ist im aktuellen Verzeichnis", "nicht mehr auffindbar!",
                     "Die sortierte Datei bleibt im Moment aktiv!"});
        return true;
    }
    native::mouseoff(app);
    set_switch_entry(app, menu, Switch::sort, false);
    g.dateiname = name;
    reopen(app, menu, g._dir + g.dateiname);
    g._sorton = false;
    _aktdbfdat(app, g._fmenline, 1);
    return true;
}

}  // namespace

bool setze_sort(App& app, MenuContext& menu, const std::string& colour, int z1, int s1) {
    xb::Proc proc(app.rt(), "SETZE_SORT");
    auto& g = app.globals();
    auto& con = app.console();
    if (g._sorton) return unsort(app, menu);

    ColourGuard keep(app);
    con.set_color(colour);
    auto& area = workspace(app).current();
    std::vector<std::string> rows;
    // Without an open table rows stays empty, the list is not shown, and the dialog ends as if
    // nothing had been picked.
    if (area.used())
        for (const auto& f : sortable_fields(area.structure())) rows.push_back(field_row(f));

    native::mouseon(app);
    // Called with z1 = 7 and s1 = 30, the field window spans rows 7 to 13 and columns 30 to 62,
    // and the order window below spans rows 10 to 17 and columns 48 to 78. They overlap.
    const int fb = z1 + 6, fr = s1 + 32;
    const std::string fields_saved = fenster(app, z1, s1, fb, fr, g._fnwin, g._rtyp[3], true);
    con.set_color(colour);
    g._mpos[3] = z1 + 3;
    draw_arrows(app, z1 + 3, s1);
    const int field = rows.empty() ? 0 : pick_list(app, z1 + 1, s1 + 2, z1 + 4, s1 + 29, rows);
    // Common exit for a dialog that ends without sorting. It restores only the field window, so
    // the order window must be gone before it is called.
    auto give_up = [&] {
        rest_scree(app, z1, s1, fb, fr, fields_saved);
        clear_hot_spots(app);
        return true;
    };
    if (field == 0) return give_up();

    // The pick counts from 1, hence the - 1. The name is taken from the first 12 characters of the
    // row, without its padding.
    const std::string sort_field = xb::alltrim(rows[static_cast<std::size_t>(field - 1)].substr(0, 12));
    const auto& texts = sort_order_texts();
    const std::vector<std::string> orders(texts.begin(), texts.end());
    const int ot = z1 + 3, ol = s1 + 18, ob = z1 + 10, orr = s1 + 48;
    const std::string orders_saved = fenster(app, ot, ol, ob, orr, g._fnwin, g._rtyp[3], true);
    con.set_color(colour);
    g._mpos[3] = z1 + 7;
    draw_arrows(app, z1 + 7, ol);
    g._proz_ = "P2_6A";
    const int order = pick_list(app, z1 + 4, s1 + 20, z1 + 8, s1 + 45, orders);
    // Comes before the field window is restored, since this saved screen contains part of that
    // window.
    rest_scree(app, ot, ol, ob, orr, orders_saved);
    // The drive is tested only once an order has been chosen; a refusal leaves table and names
    // untouched.
    if (order == 0 || !drive_read(app)) return give_up();

    WinData box = show_notice(app, {"Die Sortierung läuft gerade..."_cp});
    con.flush();
    // Kept so that a failed sort can put the name back while the old table is still the open one.
    const std::string old_name = g.dateiname;
    g.dateiname = sorted_name(g.dateiname);
    const std::string target = g._dir + g.dateiname;
    // The copy holds every record; a filter in force is set again on it.
    const std::string filter = area.filter_text();
    try {
        app.rt().guarded([&] {
            area.set_filter("");
            area.go_top();
            area.sort_to(target, {sort_key_for(sort_field, order)}, xb::Scope::all());
            // Put back on the source table because reopen reads the filter text from the open
            // area; left cleared, the sorted copy would come up unfiltered.
            area.set_filter(filter);
        });
    } catch (...) {
        g.dateiname = old_name;
        throw;
    }
    // Keeps the box visible for up to half a second, even when the sort is quick.
    con.inkey(0.5);
    rest_scree(app, box);
    native::mouseoff(app);
    rest_scree(app, z1, s1, fb, fr, fields_saved);
    set_switch_entry(app, menu, Switch::sort, true);
    reopen(app, menu, target);
    report(app, {"Sortierung erfolgreich ausgeführt!"_cp});
    // Set only after the copy is open; from here on the next call takes the unsort branch.
    g._sorton = true;
    _aktdbfdat(app, g._fmenline, 1);
    clear_hot_spots(app);
    return true;
}

void proz2_6(App& app, MenuContext& menu) {
    auto& g = app.globals();
    g._proz_ = "P2_6";
    // The order window reaches s1 + 48, so column 30 puts its right edge at 78, still within an
    // 80-column screen.
    setze_sort(app, menu, g._fnwin, 7, 30);
}

}  // namespace karteo
