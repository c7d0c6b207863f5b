/*
 * Opens, closes and creates tables and runs the menu actions and the name dialog around them.
 * usenet and appendnet share one pattern: a short series of attempts, then a question, repeated
 * until the work succeeds or xb::Break leaves the function. Code after such a call can therefore
 * count on the table or the new record being there. Both work on the current work area, as does
 * create_, so callers must not expect a table opened there earlier to survive usenet or create_.
 * The menu actions share the table name and the relation flag through the globals.
 */
#include "tables/table_helpers.h"
#include "runtime/console/keys.h"
#include "runtime/value/text.h"

#include "runtime/db/workspace.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/enabling.h"
#include "ui/status.h"
#include "app/engine.h"
#include "tables/file_helpers.h"
#include "tables/validation_rules.h"
#include "runtime/forms/read.h"
#include "tables/validation.h"
#include "ui/message_box.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/window.h"
#include "tables/file_chooser.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

namespace {

constexpr int kAttempts = 2;

// Two attempts of op, each failure followed by INKEY(1); true on success.
template <class Op>
bool attempt_series(App& app, Op&& op) {
    // The last failure waits too, so up to two seconds pass before false is returned and the
    // caller asks its question.
    for (int left = kAttempts; left > 0; --left) {
        if (op()) return true;
        app.console().inkey(1.0);
    }
    return false;
}

}  // namespace

void note_unknown_code_page(App& app, const xb::WorkArea& area) {
    auto& g = app.globals();
    // Cleared before the test, so that a notice about an earlier table does not stay when the new
    // one needs none.
    g._cpnotice.clear();
    // A byte of 0 names no code page at all: the default is meant.
    if (area.code_page_mark() == 0 || area.code_page_known()) return;
    g._cpnotice = "Codeseite unbekannt, gelesen als " + xb::code_page_name(area.code_page());
}

void usenet(App& app, const std::string& name, bool exclusive) {
    xb::Proc p(app.rt(), "USENET");
    xb::Workspace& ws = workspace(app);
    ws.current().close();
    for (;;) {
        bool ok = attempt_series(app, [&] {
            // Reset before each attempt, so that the test below reads the outcome of this open and
            // not of an earlier one.
            ws.set_neterr(false);
            // Other open failures go to the database error handler with
            // this procedure as their place.
            bool opened = app.rt().guarded(
                [&] { return ws.use(name, exclusive ? xb::UseMode::Exclusive : xb::UseMode::Default); });
            return opened && !ws.neterr();
        });
        if (ok) {
            note_unknown_code_page(app, ws.current());
            return;
        }
        // An answer other than J leaves by exception. The table that was open in this area before
        // the call is already closed by then.
        app.console().tone(800, 10);
        if (!ask(app,
                 {"Netzwerkfehler!!", "Öffnen der Datenbank '"_cp + xb::upper(name) + "' zur Zeit",
                  "nicht möglich! Soll es nochmals versucht werden?"_cp},
                 {" ^Ja ", " ^Nein "})
                 .is('J'))
            throw xb::Break{};
    }
}

void appendnet(App& app) {
    xb::Proc p(app.rt(), "APPENDNET");
    xb::Workspace& ws = workspace(app);
    for (;;) {
        bool ok = attempt_series(app, [&] {
            ws.set_neterr(false);
            // The attempt counts only when guarded gives true and the neterr flag has stayed
            // clear; otherwise the series goes on.
            return app.rt().guarded([&] { return ws.current().append_blank(); }) && !ws.neterr();
        });
        if (ok) return;
        app.console().tone(800, 10);
        if (!ask(app,
                 {"Netzwerkfehler!!", "Ein Anfügen eines Datensatzes ist zur Zeit nicht möglich!"_cp,
                  "Soll es trotzdem nochmals versucht werden?"},
                 {"^Ja", "^Nein"})
                 .is('J'))
            throw xb::Break{};
    }
}

void create_(App& app, const std::string& newfile, const std::string& structfile,
             std::optional<std::uint8_t> code_page_mark) {
    xb::Proc p(app.rt(), "CREATE_");
    // The drive test stands before the close, so giving up here leaves the current table open.
    if (!drive_read(app)) throw xb::Break{};
    xb::Workspace& ws = workspace(app);
    ws.current().close();
    // code_page_mark matters only when a structure file is named; the empty structure table is
    // made without it.
    if (structfile.empty())
        ws.create_structure_table(newfile);
    else
        ws.create_from(newfile, structfile, code_page_mark);
}

bool _dbfnam(App& app, const std::string& colour, int row, int col, std::string& dateiname) {
    xb::Proc p(app.rt(), "_DBFNAM");
    auto& g = app.globals();
    auto& con = app.console();
    std::string old_colour = con.set_color(colour);
    std::string saved = fenster(app, row, col, row + 3, col + 30, colour, g._rtyp[3], true);
    xb::Value entry = xb::Value::chr("*.DBF" + std::string(50, ' '));
    // Insert mode makes typed characters push the preset *.DBF along instead of overwriting it. It
    // is switched off after the entry, whatever it was before.
    app.rt().settings().insert = true;
    con.set_cursor(true);
    bind_mouse_key(app, MouseHandler::Proz);
    xb::GetList gets(app.rt());
    gets.say_get(row + 1, col + 2, "DBF-Name: ", entry, "_DATEINAME", "@S15",
                 [&app, &entry] { return vali_table_name(app, entry.text()); });
    native::setmrc(app, row, col);
    int last = gets.read();

    // Written even after Esc, so a caller must look at the returned value before it uses
    // dateiname.
    dateiname = xb::alltrim(entry.text());
    clear_hot_spots(app);
    unbind_mouse_key(app);
    con.set_cursor(false);
    app.rt().settings().insert = false;
    rest_scree(app, row, col, row + 3, col + 30, saved);
    con.set_color(old_colour);
    return !(last == xb::key::esc || dateiname.empty());
}

void proz1_1(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ1_1");
    auto& g = app.globals();
    g._proz_ = "P1_1";
    // Asked before anything is closed, so an answer other than J leaves the relation and both
    // tables as they are.
    if (g._relok) {
        app.console().tone(100, 1);
        if (!ask(app,
                 {"Im Moment besteht eine Relation über zwei Tabellen. Wenn Sie"_cp,
                  "nun eine neue Tabelle öffnen wollen, so wird die Relation"_cp,
                  "aufgelöst und die beiden Tabellen geschlossen!"_cp,
                  "Wollen Sie nun wirklich eine neue Tabelle öffnen?"_cp},
                 {" ^Ja ", " ^Nein "})
                 .is('J'))
            return;
    }
    // The old tables are closed before the chooser appears. Leaving it without a choice therefore
    // returns with dateiname empty and no table open.
    close_databases(app);
    freigabe(app);
    g.dateiname = dirsmall(app, "*.DBF", 5, 13, 6, g._fnwin, g._fnwin);
    if (g.dateiname.empty()) return;
    usenet(app, g._dir + g.dateiname, true);
    // Menu enabling and the directory of the current file follow only a table that is really open;
    // otherwise the name is dropped so that it does not point to a closed table.
    if (table_open(app)) {
        _aktdbfdat(app, g._fmenline, 1);
        set_table_open_enabling(app);
    } else {
        g.dateiname.clear();
    }
}

void proz1_2(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ1_2");
    auto& g = app.globals();
    g._proz_ = "P1_2";
    // Name and open state are read before freigabe and close_databases, because the message below
    // still needs both.
    std::string name = g.dateiname;
    bool was_open = table_open(app);
    freigabe(app);
    std::vector<std::string> lines;
    if (!was_open) {
        lines = {"Sie können im Moment keine Tabelle schließen,"_cp, "da im Augenblick keine aktiv ist!"};
        app.console().tone(800, 2);
    } else {
        lines = {"Die Tabelle " + name + " ist nun geschlossen!"};
        app.console().tone(100, 1);
    }
    // Runs in both cases and before the notice, so the tables are already closed while the message
    // is on the screen.
    close_databases(app);
    notice(app, lines);
}

}  // namespace karteo
