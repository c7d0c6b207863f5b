/*
 * Searches the current table and shows the hits from a result table. One path tests a typed
 * condition on the records; the other builds an index on a picked field, or on its SOUNDEX code,
 * seeks the first hit and walks on while the records still fit. In both, the check of the input
 * line searches during the READ, copies the hits and leaves the area numbers in the SearchDialog
 * with filterok set. The input loop then ends, the window closes and only then is the result
 * shown. The indexed path finally closes its index and turns index mode off.
 */
#include "query/search_dialog.h"

#include <optional>

#include "app/engine.h"
#include "app/recovery.h"
#include "app/relation.h"
#include "query/builder_rules.h"
#include "query/chunked_scan.h"
#include "query/expression_builder.h"
#include "query/field_rows.h"
#include "query/filter_rules.h"
#include "query/index_build.h"
#include "query/line_dialog.h"
#include "query/search_result.h"
#include "query/search_rules.h"
#include "query/switch_entry.h"
#include "runtime/console/keys.h"
#include "runtime/expr/functions.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "tables/file_helpers.h"
#include "ui/dialog.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/pickers.h"
#include "ui/status.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

void refuse(App& app, const std::vector<std::string>& lines) {
    app.console().tone(100, 1);
    notice(app, lines);
    // The checks turn the cursor off before they search, so it has to come back for the line to be
    // edited further.
    app.console().set_cursor(true);
}

bool no_records(App& app) { return refuse_empty_table(app, "Eine Suche ist daher sinnlos!"); }

const std::string& kNothingFound() {
    static const std::string s = "Kein Datensatz erfüllte die angegebene Bedingung!"_cp;
    return s;
}
const std::string& kNoCondition() {
    static const std::string s = "Sie müssen eine gültige Suchbedingung angeben!"_cp;
    return s;
}

void open_search_recovery(App& app, ErrorKind kind, RecoverySnapshot snapshot) {
    open_recovery(app, kind,
                  {"Die von Ihnen angegebene Suchbedingung ist fehlerhaft!", "Bitte eine neue Suchbedingung angeben!"},
                  std::move(snapshot));
}

void bind_suchhelp(App& app, SearchDialog& d) {
    // The handler refers to d, so the dialog state must outlive the binding.
    app.console().set_key(xb::key::f1, "SUCHHELP", [&app, &d](const xb::KeyCall&) { suchhelp(app, d); });
}

// The search ran the query: Esc to _STOPDIR again, accepted.
bool accepted(App& app, SearchDialog& d, SearchResult& result) {
    // SearchResult ends with the check that made it, so what the later display needs is copied
    // into d.
    d.snr = result.searched_area();
    d.snr1 = result.result_area();
    d.fundanz = result.found();
    result.keep();
    bind_stopdir(app);
    d.filterok = true;
    return true;
}

// The drive test before the result table was declined.
struct Declined {};

// The fields the index and phonetic searches offer: under a relation the
// combined list, a child field named "alias->field" (the index built on it
// follows the relation), else the table's own.
std::vector<xb::FieldInfo> search_fields(App& app) {
    if (!app.globals()._relok) return workspace(app).current().structure();
    std::vector<xb::FieldInfo> out;
    for (const RelField& f : field_list(app)) out.push_back({f.name, f.type, f.length, f.decimals, 0});
    return out;
}

// The field list of the index and phonetic searches; the picked field, or
// nothing (Esc).
std::optional<xb::FieldInfo> pick_search_field(App& app, MenuContext& menu, const SearchDialog& d, bool phonetic) {
    auto& g = app.globals();
    auto& con = app.console();
    const auto fields = search_fields(app);
    SearchListGeometry geo;
    const int heading = menu._umnr > 0 ? menu._umnr : 3;
    geo.z2 = g._mzeile + g._umenwahl + 2;
    geo.s2 = g._mspalte[heading] + 15;
    geo.relation = g._relok;
    geo.keep_on_screen();
    std::vector<std::string> rows;
    // rows, selectable and fields run in parallel, so the list's choice n, counted from 1, is
    // element n - 1 in each.
    std::vector<bool> selectable;
    for (const auto& f : fields) {
        rows.push_back(field_row(f, search_name_width));
        selectable.push_back(search_selectable(f.type, phonetic));
    }
    con.set_color(d.colour3);
    const std::string saved =
        fenster(app, geo.top(), geo.left(), geo.bottom(), geo.right(), "W+/B,GR+/N", g._rtyp[3], true);
    con.set_color(d.colour3);
    g._mpos[3] = geo.arrow_row();
    native::mouseoff(app);
    con.say(geo.arrow_row(), geo.left(), std::string(1, static_cast<char>(30)));
    con.say(geo.arrow_row() + 1, geo.left(), std::string(1, static_cast<char>(31)));
    native::mouseon(app);
    // The phonetic search's list callback _FILTCNEU answers every key and
    // click as _FILTCHOIC does.
    const int choice = pick_list(app, geo.list_top(), geo.list_left(), geo.list_bottom(), geo.list_right(), rows,
                                 selectable);
    rest_scree(app, geo.top(), geo.left(), geo.bottom(), geo.right(), saved);
    clear_hot_spots(app);
    // A choice of 0 or less is tested first, since it has no element in selectable; a row that may
    // not be picked counts as no choice.
    if (choice <= 0 || !selectable[static_cast<std::size_t>(choice - 1)]) return std::nullopt;
    return fields[static_cast<std::size_t>(choice - 1)];
}

// The value input of the index and phonetic searches (algorithm 3, steps 8
// to 12) and the end both share.
bool index_search_input(App& app, MenuContext& menu, SearchDialog& d, bool phonetic, RecoverySnapshot snapshot,
                        ErrorKind kind) {
    auto& g = app.globals();
    auto& con = app.console();
    const bool century = app.rt().settings().century;
    const SearchInput in = search_input(d.field, d.s1, century);
    const int length = search_input_length(d.field, century);
    // A GET takes its width from its variable, so the number of blanks sets how much can be typed.
    d.such = xb::Value::chr(std::string(static_cast<std::size_t>(length), ' '));
    d.filterok = false;
    con.set_color(d.colour);
    const int bottom = d.z1 + 3, right = in.right();
    const std::string window = fenster(app, d.z1, in.left, bottom, right, d.colour, g._rtyp[4], true);
    open_search_recovery(app, kind, std::move(snapshot));

    LineDialog ld;
    ld.z1 = d.z1;
    ld.s1 = in.left;
    ld.colour = d.colour;
    ld.fields = [&](xb::GetList& gets) {
        gets.say_get(d.z1 + 1, in.left + 2, "Suchbedingung:", d.such, "_SUCH", in.picture, [&app, &d, phonetic, length] {
            const std::string typed = text_of(d.such);
            if (phonetic) {
                // The index holds SOUNDEX codes, so the typed word is turned into one: "Meier"
                // becomes M600, which is both the value to seek and, in quotes after such1, the
                // test for the records that follow. Blank input keeps an empty code, so the check
                // refuses it as a missing condition.
                const std::string code =
                    xb::alltrim(typed).empty() ? std::string() : xb::soundex(xb::alltrim(typed));
                return vali_index_search(app, d, code, d.such1 + "\"" + code + "\"", 1);
            }
            return vali_index_search(app, d, typed, index_continuation(d.field.name, d.field.type, typed, length),
                                     0);
        });
    };
    ld.done = [&d] { return d.filterok; };
    ld.broken = [&d] { d.filterok = false; };
    run_input_loop(app, ld);
    close_line_dialog(app, d.z1, in.left, bottom, right, window);
    // The result comes up only after the window is closed and Esc unbound, and not at all when the
    // dialog was left with Esc.
    if (con.last_key() != xb::key::esc && d.filterok) show_search_result(app, d.snr, d.snr1);

    // The index served this one search. It is closed after Esc as well, and the flag, the menu
    // entry and the status display follow so that they agree with the table.
    close_current_indexes(app);
    g._indexon = false;
    set_switch_entry(app, menu, Switch::index, false);
    _aktdbfdat(app, g._fmenline, 1);
    return true;
}

}  // namespace

void suchhelp(App& app, SearchDialog& d) {
    d.such = condition_from_builder(app, "SUCHHELP", builder_context(d.such, d.zz1, d.ss1, d.colour3, d.s1));
    bind_suchhelp(app, d);
    bind_stopdir(app);
}

bool vali_search(App& app, SearchDialog& d, const std::string& entry) {
    xb::Proc p(app.rt(), "_VALI");
    auto& con = app.console();
    // Only Enter starts the search; leaving the line with another key gives false and changes
    // nothing.
    if (con.last_key() != xb::key::enter) return false;
    const std::string condition = xb::alltrim(entry);
    if (condition.empty()) {
        refuse(app, {kNoCondition()});
        return false;
    }
    // Esc is unbound while the records are read, so each way out below binds it again; after a
    // run-time error the next pass of the input loop does.
    con.clear_key(xb::key::esc);
    con.set_cursor(false);
    auto& area = workspace(app).current();
    SearchResult result(app);
    try {
        each_hit(app, area, condition, [&] {
            // The result table is opened at the first hit, so a condition that no record meets
            // never creates one. When opening is declined, the exception leaves the scan at once
            // from inside the callback.
            if (result.result_area() == 0 && !result.open()) throw Declined{};
            result.copy_current();
        });
    } catch (const Declined&) {
        bind_stopdir(app);
        con.set_cursor(true);
        return false;
    }
    if (result.found() == 0) {
        bind_stopdir(app);
        refuse(app, {kNothingFound()});
        return false;
    }
    // The scan has moved through the table, so the first record is made current again.
    app.rt().guarded([&] { area.go_top(); });
    return accepted(app, d, result);
}

bool vali_index_search(App& app, SearchDialog& d, const std::string& value, const std::string& continuation,
                       int) {
    xb::Proc p(app.rt(), "_VALI");
    auto& rt = app.rt();
    auto& con = app.console();
    if (con.last_key() != xb::key::enter) return false;
    const std::string typed = xb::alltrim(value);
    if (typed.empty()) {
        refuse(app, {kNoCondition()});
        return false;
    }
    // A seek needs a key of the index's own type: the trimmed text for a character field, a number
    // for N, a date read under the current settings for D. A phonetic code stays text.
    xb::Value key = xb::Value::chr(typed);
    if (d.field.type == 'N') key = xb::Value::number(xb::parse_number(typed));
    if (d.field.type == 'D') key = xb::Value::date(xb::ctod(typed, rt.settings()));
    con.clear_key(xb::key::esc);
    con.set_cursor(false);
    auto& area = workspace(app).current();
    const bool found = rt.guarded([&] {
        area.go_top();
        return area.seek(key);
    });
    if (!found) {
        bind_stopdir(app);
        refuse(app, {kNothingFound()});
        return false;
    }
    SearchResult result(app);
    if (!result.open()) {
        bind_stopdir(app);
        con.set_cursor(true);
        return false;
    }
    // seek stands on the first hit, which is copied before the loop because the loop moves on
    // before it tests.
    result.copy_current();
    // Compiled once in the searched area and evaluated for each following record. The index keeps
    // equal keys together, so the walk can stop at the first record that fails: with hits at index
    // positions 5, 6 and 7 it copies those and ends at 8.
    const xb::Expression more = rt.guarded([&] { return rt.db().compile_in(area.number(), continuation); });
    for (;;) {
        rt.guarded([&] { area.skip(1); });
        if (area.eof() || !rt.guarded([&] { return more.eval_logical(rt); })) break;
        result.copy_current();
    }
    return accepted(app, d, result);
}

bool suchseq(App& app, MenuContext&, SearchDialog& d) {
    xb::Proc proc(app.rt(), "SUCHESEQ");
    auto& g = app.globals();
    auto& con = app.console();
    if (no_records(app)) return false;
    const std::string old_colour = con.color();
    d.filterok = false;
    d.snr = d.snr1 = 0;
    con.set_color(d.colour);
    const int bottom = d.z1 + 3, right = d.s1 + 66;
    const std::string window = fenster(app, d.z1, d.s1, bottom, right, d.colour, g._rtyp[4], true);
    con.say(d.z1, d.s1 + 3, "?");
    d.such = entry_text("", condition_length);
    RecoverySnapshot snapshot = snapshot_of_current_table(app, ErrorKind::suchen);
    // The name is replaced only when an index is open, by _DIR and "I_" plus the table name;
    // without one it stays empty.
    if (!snapshot.index.empty()) snapshot.index = index_file_of(g._dir, snapshot.table);
    open_search_recovery(app, ErrorKind::suchen, std::move(snapshot));

    LineDialog ld;
    ld.z1 = d.z1;
    ld.s1 = d.s1;
    ld.colour = d.colour;
    ld.marker_col = d.s1 + 3;
    ld.bind_f1 = [&app, &d] { bind_suchhelp(app, d); };
    ld.fields = [&](xb::GetList& gets) {
        gets.say_get(d.z1 + 1, d.s1 + 2, "Suchbedingung:", d.such, "_SUCH", "@S45",
                     [&app, &d] { return vali_search(app, d, text_of(d.such)); });
    };
    ld.done = [&d] { return d.filterok; };
    ld.broken = [&d] { d.filterok = false; };
    run_input_loop(app, ld);
    close_line_dialog(app, d.z1, d.s1, bottom, right, window);
    if (con.last_key() != xb::key::esc && d.filterok) show_search_result(app, d.snr, d.snr1);
    _aktdbfdat(app, g._fmenline, 1);
    con.set_color(old_colour);
    return true;
}

bool sucheindex(App& app, MenuContext& menu, SearchDialog& d) {
    xb::Proc proc(app.rt(), "SUCHEINDEX");
    auto& g = app.globals();
    if (no_records(app)) return false;
    ColourGuard keep(app);
    d.filterok = false;
    d.snr = d.snr1 = 0;
    const auto picked = pick_search_field(app, menu, d, false);
    if (!picked) return true;
    auto& area = workspace(app).current();
    d.field = *picked;
    d.such1 = continuation_start(d.field.name, false);
    d.hoch = search_quote(d.field.type);
    // Asked before the index is built, because the build writes a file to _DIR; a refusal gives
    // false with no index written.
    if (!drive_read(app)) return false;

    const std::string alias = area.alias();
    IndexRequest r;
    r.dbfname = alias;
    r.ntxname = index_file_of(g._dir, alias);
    r.key = xb::alltrim(d.field.name);
    // The table is already open, so indiziere must not go through usenet again.
    r.db_open = false;
    r.colour = g._fmess1;
    {
        // Switches the flag off even when the build raises an error, so that a later build does
        // not draw the box unasked.
        struct Bar {
            bool& on;
            ~Bar() { on = false; }
        } bar{g._showbalke};
        g._showbalke = true;
        indiziere(app, r);
    }
    g._indexon = true;
    _aktdbfdat(app, g._fmenline, 1);
    app.rt().guarded([&] { area.go_top(); });

    RecoverySnapshot snapshot = snapshot_of_current_table(app, ErrorKind::index);
    snapshot.index = r.ntxname;
    return index_search_input(app, menu, d, false, std::move(snapshot), ErrorKind::index);
}

bool suchesound(App& app, MenuContext& menu, SearchDialog& d) {
    xb::Proc proc(app.rt(), "SUCHESOUND");
    auto& g = app.globals();
    auto& con = app.console();
    if (no_records(app)) return false;
    ColourGuard keep(app);
    d.filterok = false;
    d.snr = d.snr1 = 0;
    auto& area = workspace(app).current();
    bool any_text = false;
    for (const auto& f : search_fields(app)) any_text = any_text || f.type == 'C';
    for (int i = 1; i <= 4; ++i) g._mpos[i] = -1;
    unbind_mouse_key(app);
    if (!any_text) {
        con.tone(100, 1);
        notice(app, {"Die aktuelle Tabelle besitzt kein Zeichenfeld!", "Eine phonetische Suche ist daher nicht möglich!"_cp});
        return true;
    }
    const auto picked = pick_search_field(app, menu, d, true);
    if (!picked) return true;
    d.field = *picked;
    d.such1 = continuation_start(d.field.name, true);
    d.hoch.clear();

    // No drive test and no progress box; the index mode stays as it is.
    const std::string sound = g._dir + "i_sound";
    app.rt().guarded([&] {
        // The key passed here carries no progress call, unlike the one indiziere stores. A field
        // NAME gives SOUNDEX(NAME), which is why the typed word is later turned into its code as
        // well.
        index_on(app, "SOUNDEX(" + xb::alltrim(d.field.name) + ")", sound);
        open_index(app, sound);
        area.go_top();
    });
    // Noted by hand, since indiziere, which does this for the files it builds, is not used here.
    note_scratch_file(app, xb::cp437_upper_text(sound) + ".NTX");

    RecoverySnapshot snapshot = snapshot_of_current_table(app, ErrorKind::suchen);
    snapshot.index = sound;
    return index_search_input(app, menu, d, true, std::move(snapshot), ErrorKind::suchen);
}

namespace {

// The searches' dialog state with the menu action's help code and window row.
SearchDialog search_dialog(App& app, const char* help_code, int z1) {
    auto& g = app.globals();
    g._proz_ = help_code;
    SearchDialog d;
    d.colour = g._fnwin;
    d.z1 = z1;
    d.s1 = 4;
    d.colour3 = g._fhwin;
    return d;
}

}  // namespace

void proz3_1(App& app, MenuContext& menu) {
    // The dialog state lives in the action until the search returns, which keeps it valid for the
    // key handlers and checks that refer to it.
    SearchDialog d = search_dialog(app, "P3_1", 12);
    suchseq(app, menu, d);
}

void proz3_2(App& app, MenuContext& menu) {
    SearchDialog d = search_dialog(app, "P3_2", 7);
    suchesound(app, menu, d);
}

void proz3_3(App& app, MenuContext& menu) {
    SearchDialog d = search_dialog(app, "P3_3", 8);
    sucheindex(app, menu, d);
}

void proz3_4(App& app, MenuContext& menu) {
    // The old setting is read once first, so that the menu entry and the setting both get its
    // opposite: off turns both on.
    const bool exact = native::setexact(app);
    set_switch_entry(app, menu, Switch::exact, !exact);
    native::setexact(app, !exact);
}

}  // namespace karteo
