/*
 * Reads a group definition in a dialog, walks the current table in key order and writes one row
 * per group to GROUPS.DBF, which is then browsed. group_coun owns the dialog and its retry loop:
 * an engine error inside a pass ends at the recovery point, and the loop asks again. _countgrou
 * relies on equal keys lying next to each other, which the index built by the check provides, and
 * gathers its rows through the engine's walk or through record_runs. browse_groups comes last,
 * when the dialog's recovery point and key bindings are gone.
 */
#include "utilities/grouping.h"

#include <functional>
#include <optional>

#include "app/engine.h"
#include "app/enabling.h"
#include "app/recovery.h"
#include "app/relation.h"
#include "browse/browser.h"
#include "errors/handlers.h"
#include "errors/recovery_point.h"
#include "query/filter_dialog.h"
#include "runtime/console/keys.h"
#include "runtime/db/value_runs.h"
#include "runtime/expr/expression.h"
#include "runtime/forms/read.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "tables/structure_view.h"
#include "tables/table_helpers.h"
#include "ui/dialog.h"
#include "ui/menu_choice.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/status.h"
#include "ui/window.h"
#include "output/name_checks.h"
#include "utilities/statistics_rules.h"
#include "tables/table_maker.h"
#include "tables/file_helpers.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Length of the blank text the entry field starts with, and so the longest definition that can be
// typed; the picture "@S45" scrolls it through 45 columns.
constexpr int kDefinitionLength = 70;

// The summed fields as the engine resolves them; fewer than refs when one
// cannot be read (a child field while its area is closed, say).
std::vector<xb::FieldRef> engine_fields(xb::Workspace& ws, const std::vector<FieldRef>& refs) {
    std::vector<xb::FieldRef> out;
    for (const FieldRef& r : refs) {
        // Stopping at the first unreadable field is enough, because the caller only compares the
        // number of results with the number of refs.
        if (!r.area || r.index < 0 || !r.area->used()) break;
        // The index in a FieldRef counts from 0, field_name() from 1.
        const std::optional<xb::FieldRef> f = ws.find_field(r.area->alias(), r.area->field_name(r.index + 1));
        if (!f || f->type != 'N') break;
        out.push_back(*f);
    }
    return out;
}

// A key the engine's walk computes without a Value per record.
bool run_key_type(const xb::Expression& expr) {
    const char t = expr.result_type();
    return t == 'C' || t == 'N' || t == 'D' || t == 'L';
}

// The walk record by record through Values: the key evaluated, the fields
// read with get(). For keys of a type only evaluation tells; it gives what
// xb::value_runs() gives.
std::vector<xb::ValueRun> record_runs(App& app, xb::WorkArea& table, const xb::Expression& expr, xb::Value current,
                                      const std::vector<FieldRef>& refs, const std::function<void(long)>& progress) {
    std::vector<xb::ValueRun> rows;
    if (table.eof()) return rows;
    std::vector<double> sums(refs.size(), 0.0);
    long members = 0, nrsatz = 0;
    // Captures by reference, so it stores the group as it stands at the call; it must run before
    // the sums, the count and current are reset.
    auto close_group = [&] { rows.push_back({current, members, sums}); };
    for (;;) {
        // Reports at records 0, 1024, 2048 and so on, which keeps screen output from slowing the
        // walk.
        if ((nrsatz & 1023) == 0) progress(nrsatz);
        xb::Value v = expr.eval(app.rt());
        // Only neighbouring records are compared. Keys A, A, B give the rows A with 2 members and
        // B with 1, but A, B, A would give three rows, so the table must be in key order.
        if (!xb::same_run_value(v, current)) {
            close_group();
            std::fill(sums.begin(), sums.end(), 0.0);
            members = 0;
            current = std::move(v);
        }
        // A field that could not be resolved adds nothing, but keeps its place so that sums[i]
        // still belongs to refs[i].
        for (std::size_t i = 0; i < refs.size(); ++i)
            if (refs[i].area && refs[i].index >= 0) sums[i] += refs[i].area->get(refs[i].index).number_value();
        ++members;
        ++nrsatz;
        table.skip(1);
        if (table.eof()) break;
    }
    progress(nrsatz);
    // No change of key follows the last record, so the last group is closed here.
    close_group();
    return rows;
}

void bind_stopdir(App& app) {
    app.console().set_key(xb::key::esc, "_STOPDIR", [&app](const xb::KeyCall&) { _stopdir(app); });
}

// A definition that cannot be a key: TYPE() gives "M" (memo) or "U"
// (wrong syntax, unknown name). It goes the engine's error path before
// an index build is tried, as a logical one does inside it.
bool unusable_key(App& app, const std::string& text) {
    const std::string def = xb::alltrim(text);
    // An empty definition is not treated as an error here; it is left to _check.
    if (def.empty()) return false;
    std::string type;
    try {
        (void)xb::Expression::compile(app.rt(), def);
        type = xb::type_of(app.rt(), def);
    } catch (const xb::Error&) {
        return true;
    }
    return type == "M" || type == "U" || type.empty();
}

void browse_groups(App& app) {
    auto& g = app.globals();
    xb::Workspace& ws = workspace(app);
    const int area = ws.current().number();
    ws.select(0);
    usenet(app, g._dir + "GROUPS.DBF", true);
    // The status rows describe the table browsed: GROUPS.DBF has no
    // relation, filter, sort or index of its own, whatever the parent has.
    // The parent's switches come back however the browse ends, an error
    // unwinding through it included.
    struct Switches {
        // The reference must stay the first member: the others are initialised from g in the order
        // of declaration.
        Globals& g;
        std::string dateiname = g.dateiname;
        bool relok = g._relok, filteron = g._filteron, sorton = g._sorton, indexon = g._indexon;
        ~Switches() {
            g.dateiname = dateiname;
            g._relok = relok;
            g._filteron = filteron;
            g._sorton = sorton;
            g._indexon = indexon;
        }
    };
    {
        // The copy has to be made before the assignments below, or the destructor would put back
        // the values of GROUPS.DBF.
        Switches parent{g};
        g.dateiname = "GROUPS.DBF";
        g._relok = false;
        g._filteron = g._sorton = g._indexon = false;
        _aktdbfdat(app, g._fmenline, 1);
        BrowseHints hints{{10, 32, 53}, {"<EINFG>~-Satz einf.", "<ENTF>~-Satz entf.", "<ALT+S>/<S>~-Suche"},
                          g._fbrowse, g._fnwin};
        dbfbrowse(app, 6, 5, 19, 77, g._fnwin, true, true, &hints);
    }
    ws.current().close();
    // By now the block has ended and the parent's name and switches are back, so the status rows
    // are drawn with them again.
    _aktdbfdat(app, g._fmenline, 1);
    ws.select(area);
}

}  // namespace

// Expects the table to be grouped as the current area, in key order. The walk moves its record
// pointer; the area is selected again at the end, the old position is not restored.
bool _countgrou(App& app, const std::string& definition, char type, long menge, int lmenge, bool general) {
    xb::Proc p(app.rt(), "_COUNTGROU");
    auto& g = app.globals();
    auto& con = app.console();
    xb::Workspace& ws = workspace(app);
    xb::WorkArea& table = ws.current();
    const std::vector<RelField> numeric = numeric_fields(field_list(app));
    std::vector<FieldRef> refs;
    // One ref per numeric field in the same order, so entry i of numeric, refs and a row's sums
    // all belong to column i + 2 of GROUPS.DBF.
    for (const auto& f : numeric) refs.push_back(resolve_field(app, f.name));
    new_fehler(app);

    const std::string def = xb::alltrim(definition);
    auto& settings = app.rt().settings();
    const bool exact = settings.exact;
    settings.exact = true;
    const xb::Expression expr = xb::Expression::compile(app.rt(), def);
    table.go_top();
    // The first record's key serves twice: it sets the width of the group column, and it is the
    // value record_runs starts its first group with.
    xb::Value current = expr.eval(app.rt());
    // A group length of 0 would make a column without width, so at least 1 is used.
    const int group_len = std::max(1, group_length(type, current));
    const std::vector<xb::FieldInfo> columns = group_columns(group_len, numeric);

    const int table_area = table.number();
    const auto mark = table.code_page_mark();

    ColourGuard keep(app);
    con.set_color(g._fmess1);
    // The groups are gathered first (one row each, few against the
    // records), so that the columns can be made wide enough for what they
    // hold before GROUPS.DBF is written.
    const std::string total = std::to_string(menge);
    auto progress = [&](long nrsatz) {
        std::string n = std::to_string(nrsatz);
        // Pads the counter to the width of the total so that the text keeps its length: with 12345
        // records and lmenge 5, record 1024 shows as "( 1024/12345)".
        if (static_cast<int>(n.size()) < lmenge) n.insert(0, static_cast<std::size_t>(lmenge) - n.size(), ' ');
        con.say(13, 52, "(" + n + "/" + total + ")");
    };
    std::vector<xb::ValueRun> rows;
    try {
        std::vector<xb::FieldRef> fields = engine_fields(ws, refs);
        // The engine's walk needs each summed field resolved and a key type known in advance; if
        // one is lacking, record_runs does the work.
        if (!general && fields.size() == refs.size() && run_key_type(expr))
            rows = xb::value_runs(app.rt(), table, expr, fields, progress);
        else
            rows = record_runs(app, table, expr, current, refs, progress);
    } catch (...) {
        settings.exact = exact;
        throw;
    }

    std::vector<xb::FieldInfo> fitted = columns;
    for (const xb::ValueRun& r : rows) {
        const auto members = static_cast<double>(r.members);
        // Column 0 holds the group value, column 1 the member count and the sums start at column
        // 2.
        widen_to_fit(fitted[1], members, members);
        for (std::size_t i = 0; i < r.sums.size(); ++i) widen_to_fit(fitted[i + 2], r.sums[i], r.sums[i]);
    }
    ws.select(0);
    make_table(app, g._dir + "GROUPS.DBF", scratch_table_for(app, "_temp.dbf", {}, false), fitted, mark);
    usenet(app, g._dir + "GROUPS.DBF", true);
    xb::WorkArea& groups = ws.current();
    for (const xb::ValueRun& r : rows) {
        groups.append_blank();
        groups.put(0, xb::Value::chr(group_text(r.value, settings)));
        // The numbers take the widened lengths, not those in columns, so that they match the table
        // just made.
        groups.put(1, xb::Value::number(static_cast<double>(r.members), fitted[1].length, 0));
        for (std::size_t i = 0; i < r.sums.size(); ++i)
            groups.put(static_cast<int>(i) + 2, xb::Value::number(r.sums[i], fitted[i + 2].length, fitted[i + 2].decimals));
    }
    groups.close();
    ws.select(table_area);
    settings.exact = exact;
    return true;
}

// Returns false only when there is no table or no record to group; a dialog left with Esc also
// returns true.
bool group_coun(App& app, const std::string& colour, int top, int left, const std::string& builder_colour,
                int builder_top, int builder_left, bool is_filter) {
    xb::Proc p(app.rt(), "GROUP_COUN");
    auto& g = app.globals();
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    if (!area.used() || area.lastrec() == 0) {
        con.tone(100, 1);
        notice(app, {"Die aktuelle Tabelle besitzt noch keinen Datensatz!", "Eine Berechnung ist daher sinnlos!"});
        return false;
    }
    const std::string old_colour = con.color();
    con.set_color(colour);
    const int bottom = top + 3, right = left + 73;
    const std::string window = fenster(app, top, left, bottom, right, colour, g._rtyp[4], true);
    con.say(top, left, "\xFE");
    con.say(top, left + 3, "?");

    ConditionDialog d{colour, top, left, builder_colour, builder_top, builder_left, is_filter, {}, 0, false, false};
    d.filter = xb::Value::chr(std::string(kDefinitionLength, ' '));
    close_current_indexes(app);
    g._indexon = false;
    set_switch_label(app, Switch::index, false);
    _aktdbfdat(app, g._fmenline, 1);
    RecoverySnapshot snapshot = snapshot_of_current_table(app, ErrorKind::index);
    // The indexes were closed above, and the index part is emptied so that the snapshot names none
    // to be reopened.
    snapshot.index.clear();
    open_recovery(app, ErrorKind::index,
                  {"Die von Ihnen angegebene Indexbedingung ist fehlerhaft!", "Bitte eine neue Indexbedingung angeben!"},
                  std::move(snapshot));
    d.zs1 = 6;

    bool grouped = false;
    char type = 'N';
    // Each pass sets up keys, colour and hot spots anew, since an error may have left the previous
    // pass at any point. Only a finished grouping or Esc ends the loop; a refused definition leads
    // to another pass with the text kept in d.filter.
    for (bool done = false; !done;) {
        con.set_key(xb::key::f1, "FILTERHELP", [&app, &d](const xb::KeyCall&) { filterhelp(app, d); });
        con.set_color(colour);
        // Cleared on each pass, so that an acceptance from a pass that later failed cannot start
        // the count again.
        d.filterok = false;
        recovery_point(app, [&] {
            con.set_cursor(true);
            bind_stopdir(app);
            bind_mouse_key(app, MouseHandler::Proz);
            type = 'N';
            // A message box drawn in an earlier pass has moved these two to its own close box, so
            // they are pointed back at the dialog's.
            g._mpos[1] = top;
            g._mpos[2] = left;
            g._mpos[4] = left + 3;
            g._f1da = true;
            xb::GetList gets(app.rt());
            gets.say_get(top + 1, left + 2, "Definition der Gruppe:", d.filter, "_FILTER", "@S45", [&app, &d, &type] {
                const std::string text = d.filter.is_text() ? d.filter.text() : std::string();
                // With Esc the test is skipped, so the dialog can be left even while an unusable
                // text stands in the field. Otherwise the error leaves gets.read() and ends at the
                // recovery point around this pass.
                if (app.console().last_key() != xb::key::esc && unusable_key(app, text))
                    throw xb::Error(xb::ErrorClass::Expression, "type mismatch");
                CheckContext ctx;
                const bool ok = _check(app, 1, d.filter, ctx);
                d.filterok = ok && ctx._filterok;
                type = ctx._filtertyp.empty() ? 'U' : ctx._filtertyp[0];
                return ok;
            });
            native::setmrc(app, top, left);
            gets.read();
            g._f1da = false;
            unbind_mouse_key(app);
            if (d.filterok) {
                rest_scree(app, top, left, bottom, right, window);
                // With a filter the visible records must be counted one by one; without one the
                // record number of the last record is enough. A total of 1250 gives lmenge 4.
                const long menge = g._filteron ? area.count(xb::Scope::all()) : static_cast<long>(area.lastrec());
                const int lmenge = static_cast<int>(std::to_string(menge).size());
                WinData box = show_notice(app, {"Die Gruppenbildung läuft jetzt im Moment ..."_cp, "Bitte um etwas Geduld!"});
                con.flush();
                // Counting under a filter moves the record pointer, so the table is set back to
                // its first record.
                area.go_top();
                _countgrou(app, d.filter.text(), type, menge, lmenge);
                // The index served only to bring equal keys together and is closed before the
                // groups are shown.
                close_current_indexes(app);
                con.tone(100, 1);
                rest_scree(app, box);
                grouped = true;
                done = true;
            } else if (con.last_key() == xb::key::esc) {
                done = true;
            }
        });
    }

    close_recovery(app);
    bind_f1(app);
    new_fehler(app);
    // Removes the Esc binding that bind_stopdir() set in each pass.
    con.clear_key(xb::key::esc);
    con.set_cursor(false);
    // A finished grouping took the window down before the count, so only the other case restores
    // the screen here.
    if (!grouped) rest_scree(app, top, left, bottom, right, window);
    con.set_color(old_colour);
    clear_hot_spots(app);
    if (grouped) browse_groups(app);
    return true;
}

}  // namespace karteo
