/*
 * Switches the filter or the index of the current table on and off. setze_filt turns an active
 * mode off at once; otherwise it reads a condition in a loop around a recovery point, and
 * check_condition applies it through vali_condition with two callbacks, one that counts and one
 * that builds the index. The ConditionDialog is shared by the entry, its check and the F1 builder.
 * Its filterok ends the loop, and counted saves a second count. The globals _filteron and _indexon
 * hold the modes and are put back when an error breaks off the entry.
 */
#include "query/filter_dialog.h"

#include "app/engine.h"
#include "app/recovery.h"
#include "errors/handlers.h"
#include "errors/recovery_point.h"
#include "query/builder_rules.h"
#include "query/expression_builder.h"
#include "query/filter_rules.h"
#include "query/index_build.h"
#include "query/line_dialog.h"
#include "query/switch_entry.h"
#include "runtime/console/keys.h"
#include "runtime/forms/read.h"
#include "runtime/value/cp437.h"
#include "tables/structure_view.h"
#include "tables/validation.h"
#include "ui/dialog.h"
#include "ui/menu_choice.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/status.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

void bind_filterhelp(App& app, ConditionDialog& d) {
    app.console().set_key(xb::key::f1, "FILTERHELP", [&app, &d](const xb::KeyCall&) { filterhelp(app, d); });
}

bool switch_off(App& app, MenuContext& menu, bool filter) {
    auto& g = app.globals();
    native::mouseoff(app);
    set_switch_entry(app, menu, filter ? Switch::filter : Switch::index, false);
    auto& area = workspace(app).current();
    if (filter) {
        // Without a table there is no filter to clear, but the mode is still switched off.
        if (area.used()) area.set_filter("");
        g._filteron = false;
    } else {
        close_current_indexes(app);
        g._indexon = false;
    }
    _aktdbfdat(app, g._fmenline, 1);
    return true;
}

// _VALI case 7 with this dialog's variant, its count and its index builder.
bool check_condition(App& app, ConditionDialog& d) {
    ConditionQuery q;
    q.filter = d.ifart;
    q.count_filter = [&app, &d] {
        long n = count_filtered(app);
        // Set only after the count has come through; if the count breaks off, counted stays false.
        d.counted = true;
        return n;
    };
    // The index is named after the alias of the current area and lies in _dir, where setze_filt's
    // recovery snapshot expects it too.
    q.build_index = [&app](const std::string& key) {
        auto& g = app.globals();
        const std::string alias = workspace(app).current().alias();
        IndexRequest r;
        r.dbfname = alias;
        r.ntxname = index_file_of(g._dir, alias);
        r.key = key;
        r.db_open = false;
        r.colour = g._fmess1;
        indiziere(app, r);
    };
    d.filterok = vali_condition(app, d.filter.is_text() ? d.filter.text() : std::string(), q);
    return d.filterok;
}

}  // namespace

long count_filtered(App& app) {
    auto& g = app.globals();
    auto& con = app.console();
    WinData box = show_notice(app, {"Die Datensätze werden gerade gefiltert..."_cp});
    con.flush();
    auto& area = workspace(app).current();
    long n = 0;
    if (area.used()) {
        const std::string filter = area.filter_text();
        n = app.rt().guarded([&] {
            if (filter.empty()) return area.count(xb::Scope::all());
            // The filter is taken off because its text now serves as the count's own condition;
            // left on, it would be tested twice for each record.
            area.set_filter("");
            long c = 0;
            try {
                c = area.count(xb::Scope::all(filter));
            } catch (...) {
                // Puts the filter back before the error travels on, so the area does not stay
                // unfiltered when the condition fails on a record.
                area.set_filter(filter);
                throw;
            }
            area.set_filter(filter);
            return c;
        });
    }
    // Without a table in use n is still 0, and that is what gets stored.
    g._anzfilter = static_cast<double>(n);
    rest_scree(app, box);
    con.set_cursor(false);
    return n;
}

void filterhelp(App& app, ConditionDialog& d) {
    BuilderContext ctx = builder_context(d.filter, d.zz1, d.ss1, d.colour3, d.s1);
    ctx.zs1 = d.zs1;
    // The restriction applies to the index dialog, where ifart is false.
    ctx.restricted = !d.ifart;
    d.filter = condition_from_builder(app, "FILTERHELP", std::move(ctx));
    bind_filterhelp(app, d);
    bind_stopdir(app);
}

bool setze_filt(App& app, MenuContext& menu, ConditionDialog& d) {
    xb::Proc proc(app.rt(), "SETZE_FILT");
    auto& g = app.globals();
    auto& con = app.console();
    if ((d.ifart && g._filteron) || (!d.ifart && g._indexon)) return switch_off(app, menu, d.ifart);

    const std::string old_colour = con.color();
    const ConditionGeometry geo{d.z1, d.s1};
    const std::string window =
        fenster(app, geo.z1, geo.s1, geo.bottom(), geo.right(), d.colour, g._rtyp[4], true);
    const ConditionTexts& texts = condition_texts(d.ifart);
    const ErrorKind kind = d.ifart ? ErrorKind::filter : ErrorKind::index;

    auto& area = workspace(app).current();
    const std::string filter_at_start = area.used() ? area.filter_text() : "";
    // The filter dialog offers the filter text already set on the area for editing; the index
    // dialog starts blank.
    d.filter = entry_text(d.ifart ? filter_at_start : "", condition_length);
    d.filterok = false;
    RecoverySnapshot snapshot = snapshot_of_current_table(app, kind);
    // The index lies in _DIR with the table.
    if (!snapshot.index.empty()) snapshot.index = index_file_of(g._dir, snapshot.table);
    open_recovery(app, kind, {texts.error1, texts.error2}, std::move(snapshot));
    d.zs1 = 0;
    // Both modes are remembered because an error can strike after the check has begun to change
    // them.
    const bool filteron_at_start = g._filteron;
    const bool indexon_at_start = g._indexon;
    d.counted = false;

    for (bool done = false; !done;) {
        bind_filterhelp(app, d);
        con.set_color(d.colour);
        // recovery_point gives false when an error handler broke off the entry. done is assigned
        // last in the block, so it is then still false and the loop asks again, with d.filter as
        // it stands.
        bool ran = recovery_point(app, [&] {
            con.set_cursor(true);
            bind_stopdir(app);
            bind_mouse_key(app, MouseHandler::Proz);
            con.say(geo.z1, geo.marker_col(), "?");
            g._mpos[1] = geo.z1;
            g._mpos[2] = geo.s1;
            g._mpos[4] = geo.marker_col();
            g._f1da = true;
            xb::GetList gets(app.rt());
            gets.say_get(geo.label_row(), geo.label_col(), texts.label, d.filter, "_FILTER", "@S45",
                         [&app, &d] { return check_condition(app, d); });
            native::setmrc(app, geo.z1, geo.s1);
            gets.read();
            g._f1da = false;
            unbind_mouse_key(app);
            // Counted inside the recovery point (by the check): a condition
            // that fails on a record past the first match comes back here.
            // The pointer is left at the end, as after the count.
            if (d.ifart && d.filterok && d.counted) area.go_to(area.lastrec() + 1);
            // Esc ends the dialog even if no condition was accepted; without Esc a failed check
            // brings the entry up again.
            done = con.last_key() == xb::key::esc || d.filterok;
        });
        if (!ran) {
            // Broken off by an error handler: the modes are as they were.
            g._f1da = false;
            // Clears what the broken round may have left, so that the next one starts as the first
            // did.
            d.filterok = false;
            g._filteron = filteron_at_start;
            g._indexon = indexon_at_start;
            d.counted = false;
        }
    }

    // The recovery is closed and the general F1 help and error handling return before the window
    // is taken away, since the dialog they served has ended.
    close_recovery(app);
    bind_f1(app);
    new_fehler(app);
    con.clear_key(xb::key::esc);
    con.set_cursor(false);
    rest_scree(app, geo.z1, geo.s1, geo.bottom(), geo.right(), window);

    // Also reached by the index dialog: if a filter is on and counted is false, _anzfilter is
    // counted afresh.
    if (g._filteron && !d.counted) count_filtered(app);

    native::mouseoff(app);
    // Each dialog marks only its own menu entry, and only if its mode is really on; after Esc the
    // entry stays as it was.
    if (d.ifart && g._filteron) set_switch_entry(app, menu, Switch::filter, true);
    if (!d.ifart && g._indexon) set_switch_entry(app, menu, Switch::index, true);
    _aktdbfdat(app, g._fmenline, 1);
    con.set_color(old_colour);
    clear_hot_spots(app);
    return true;
}

void proz2_5(App& app, MenuContext& menu) {
    auto& g = app.globals();
    g._proz_ = "P2_5";
    // The values follow the member order of ConditionDialog. The seventh, ifart, is true here for
    // the filter; proz2_7 passes false for the index.
    ConditionDialog d{g._fnwin, 12, 4, g._fhwin, 3, 2, true, {}, 0, false, false};
    setze_filt(app, menu, d);
}

void proz2_7(App& app, MenuContext& menu) {
    auto& g = app.globals();
    g._proz_ = "P2_7";
    ConditionDialog d{g._fnwin, 12, 4, g._fhwin, 3, 2, false, {}, 0, false, false};
    setze_filt(app, menu, d);
}

}  // namespace karteo
