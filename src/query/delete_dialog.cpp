/*
 * Marks or unmarks records by a typed condition, and packs or empties the table. log_loesch draws
 * the window, opens the recovery and hands run_input_loop a LineDialog whose callbacks all work on
 * one DeleteDialog. The work itself happens in vali_delete, the check of the input field, so a
 * failing condition is met while the entry is still open. filterok carries the outcome back: the
 * loop's done callback reads it, and so does the closing message. Pack and zap use no dialog
 * object and act directly on the current work area.
 */
#include "query/delete_dialog.h"

#include "app/engine.h"
#include "app/recovery.h"
#include "query/builder_rules.h"
#include "query/chunked_scan.h"
#include "query/expression_builder.h"
#include "query/filter_rules.h"
#include "query/line_dialog.h"
#include "query/search_rules.h"
#include "runtime/console/keys.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "ui/dialog.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

void bind_deletehelp(App& app, DeleteDialog& d) {
    app.console().set_key(xb::key::f1, "DELETEHELP", [&app, &d](const xb::KeyCall&) { deletehelp(app, d); });
}

}  // namespace

// The builder puts the general help on F1 and removes the Esc binding, so both are bound again
// once its text is back in loesch.
void deletehelp(App& app, DeleteDialog& d) {
    d.loesch = condition_from_builder(app, "DELETEHELP", builder_context(d.loesch, d.zz1, d.ss1, d.colour3, d.s1));
    bind_deletehelp(app, d);
    bind_stopdir(app);
}

bool vali_delete(App& app, DeleteDialog& d, const std::string& entry) {
    xb::Proc p(app.rt(), "_VALI");
    auto& rt = app.rt();
    auto& con = app.console();
    // Only Enter carries the operation out; after another key the check fails and no record is
    // touched.
    if (con.last_key() != xb::key::enter) return false;
    const std::string condition = xb::alltrim(entry);
    const bool recall = d.ifart == 3;
    auto& area = workspace(app).current();
    // An empty condition is refused for delete but means every record the scan reaches for recall.
    if (condition.empty()) {
        if (!recall) {
            con.tone(100, 1);
            notice(app, {"Sie müssen eine Löschbedingung angeben!"_cp});
            con.set_cursor(true);
            return false;
        }
        con.clear_key(xb::key::esc);
        con.set_cursor(false);
        // With deleted on, marked records are hidden from a scan, and those are the ones to be
        // recalled.
        rt.settings().deleted = false;
        in_pieces(app, area, "", [&](const xb::Scope& s) { return area.recall_records(s); });
    } else {
        // Esc has no binding while the records are worked on; bind_stopdir gives it back after the
        // scans.
        con.clear_key(xb::key::esc);
        con.set_cursor(false);
        // Every record is tried before any changes: a failing condition
        // leaves the table as it was.
        const long hits = in_pieces(app, area, condition, [&](const xb::Scope& s) { return area.count(s); });
        // Without a hit the second pass is left out, and the dialog still ends as carried out.
        if (hits > 0)
            in_pieces(app, area, condition, [&](const xb::Scope& s) {
                return recall ? area.recall_records(s) : area.delete_records(s);
            });
    }
    bind_stopdir(app);
    // The pieces leave the area behind the last record, so it is put back on the first.
    rt.guarded([&] { area.go_top(); });
    // Set last, so an error that breaks off a scan does not reach it.
    d.filterok = true;
    return true;
}

bool log_loesch(App& app, DeleteDialog& d) {
    xb::Proc proc(app.rt(), "LOG_LOESCH");
    auto& g = app.globals();
    auto& con = app.console();
    const bool recall = d.ifart == 3;
    const DeleteTexts& texts = delete_texts(recall);
    // Refused before the colour, the screen or the recovery is touched, so there is nothing to
    // undo on this way out.
    if (refuse_empty_table(app, texts.empty_table)) return false;
    const std::string old_colour = con.color();
    con.set_color(d.colour);
    // With the default corner 12, 4 the window covers rows 12 to 15 and columns 4 to 70.
    const int bottom = d.z1 + 3, right = d.s1 + 66;
    const std::string window = fenster(app, d.z1, d.s1, bottom, right, d.colour, g._rtyp[4], true);
    con.say(d.z1, d.s1 + 3, "?");
    const ErrorKind kind = recall ? ErrorKind::widerufen : ErrorKind::loeschen;
    d.loesch = entry_text("", condition_length);
    d.filterok = false;
    RecoverySnapshot snapshot = snapshot_of_current_table(app, kind);
    if (!snapshot.index.empty()) snapshot.index = index_file_of(g._dir, snapshot.table);
    open_recovery(app, kind, {texts.error1, texts.error2}, std::move(snapshot));

    LineDialog ld;
    ld.z1 = d.z1;
    ld.s1 = d.s1;
    ld.colour = d.colour;
    ld.marker_col = d.s1 + 3;
    ld.bind_f1 = [&app, &d] { bind_deletehelp(app, d); };
    ld.fields = [&](xb::GetList& gets) {
        gets.say_get(d.z1 + 1, d.s1 + 2, texts.label, d.loesch, "_LOESCH", "@S45",
                     [&app, &d] { return vali_delete(app, d, text_of(d.loesch)); });
    };
    ld.done = [&d] { return d.filterok; };
    // With filterok cleared, done answers false.
    ld.broken = [&d] { d.filterok = false; };
    run_input_loop(app, ld);
    close_line_dialog(app, d.z1, d.s1, bottom, right, window);
    // Leaving without a completed check shows no message.
    if (d.filterok) {
        con.tone(100, 1);
        notice(app, {"Die Datensätze, die die angegebene Bedingung"_cp, texts.success2});
    }
    con.set_color(old_colour);
    native::mouseon(app);
    return true;
}

void proz3_5(App& app, MenuContext&) {
    auto& g = app.globals();
    g._proz_ = "P3_5";
    DeleteDialog d;
    d.colour = g._fnwin;
    d.colour3 = g._fhwin;
    // Together with the help code this is the only difference from proz3_8: 2 makes log_loesch and
    // vali_delete delete, 3 makes them recall.
    d.ifart = 2;
    log_loesch(app, d);
}

void proz3_8(App& app, MenuContext&) {
    auto& g = app.globals();
    g._proz_ = "P3_8";
    DeleteDialog d;
    d.colour = g._fnwin;
    d.colour3 = g._fhwin;
    d.ifart = 3;
    log_loesch(app, d);
}

void proz3_6(App& app, MenuContext&) {
    xb::Proc proc(app.rt(), "PROZ3_6");
    auto& area = workspace(app).current();
    // One rewrite of the engine: the packed table and its rebuilt indexes
    // replace the old files in one commit.
    app.console().flush();
    app.rt().guarded([&] { area.pack(); });
    app.console().tone(100, 1);
    notice(app, {"Die markierten Datensätze wurden nun erfolgreich entfernt!"_cp});
}

void proz3_7(App& app, MenuContext&) {
    xb::Proc proc(app.rt(), "PROZ3_7");
    // An answer other than J returns before the table is touched.
    if (!ask(app, {"Wollen Sie wirklich alle Datensätze löschen?"_cp}, {" ^Ja ", " ^Nein "}).is('J')) return;
    auto& area = workspace(app).current();
    app.rt().guarded([&] { area.zap(); });
    app.console().tone(100, 1);
    notice(app, {"Alle Datensätze erfolgreich gelöscht!"_cp});
}

}  // namespace karteo
