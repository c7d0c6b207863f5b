/*
 * Leads the user from the field choice to a printed list. listen_dru collects the picker's order,
 * the form values and the page settings, asks for condensed type when the estimated width passes
 * 80, and packs everything into a ListJob. print_list then opens the printer session and joins
 * write_body, which supplies the lines, with ListPages, which places them. Columns and their
 * sources are both drawn from the same OrderState, so it must not change between the two.
 */
#include "output/list_print.h"

#include "output/field_order.h"
#include "output/print_helpers.h"
#include "app/relation.h"
#include "runtime/db/workspace.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "app/action_table.h"
#include "ui/menu_choice.h"
#include "app/engine.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Exactly one upper-case letter passes; the "!" picture of these fields turns typing into capitals
// first.
bool j_or_n(const xb::Value& v) { return v.text() == "J" || v.text() == "N"; }

// Cuts a longer text as well as filling a shorter one.
std::string padded(const std::string& s, std::size_t width) {
    std::string out = s;
    out.resize(width, ' ');
    return out;
}

}  // namespace

// The checks capture this, and layout, headers and sums read the values back later, so the form
// must stay alive and in place until the read has ended.
void ListForm::add_fields(xb::GetList& gets, int row, int col) {
    gets.say_get(row, col, "Überschrift:              "_cp, mainheade, "_MAINHEADE", "@S25");
    gets.say_get(row + 1, col, "Spaltenüberschrift (J/N): "_cp, feldheade, "_FELDHEADE", "!",
                 [this] { return j_or_n(feldheade); });
    gets.say_get(row + 2, col, "Abstand zw. Felder:       ", coldiff, "_COLDIFF", "99",
                 [this] { return coldiff.number_value() >= 0; });
    gets.say_get(row + 3, col, "Position linker Rand:     ", leftpos, "_LEFTPOS", "99",
                 [this] { return leftpos.number_value() >= 0; });
    gets.say_get(row + 4, col, "Spaltensummation (J/N):   ", dosumm, "_DOSUMM", "!",
                 [this] { return j_or_n(dosumm); });
    gets.say_get(row + 5, col, "Datensatznummer (J/N):    ", datnr, "_DATNR", "!",
                 [this] { return j_or_n(datnr); });
}

LineLayout ListForm::layout() const {
    LineLayout l;
    l.coldiff = static_cast<int>(coldiff.number_value());
    l.leftpos = static_cast<int>(leftpos.number_value());
    l.recnos = datnr.text() == "J";
    return l;
}

// The first 3 characters of a row are the order mark, so the name starts at position 3; it comes
// padded to name_width and is fitted to the column later by header_line.
std::vector<ListColumn> chosen_columns(const OrderState& s) {
    std::vector<ListColumn> cols;
    for (int i : chosen_fields(s)) {
        const OrderField& f = s.fields[static_cast<std::size_t>(i)];
        // The name slot as the picker row shows it.
        cols.push_back({s.rows[static_cast<std::size_t>(i)].substr(3, static_cast<std::size_t>(s.name_width)),
                        f.type, f.length, f.decimals});
    }
    return cols;
}

// Walks chosen_fields as chosen_columns does, so entry i here supplies column i there.
std::vector<ColumnSource> column_sources(App& app, const OrderState& s) {
    std::vector<ColumnSource> out;
    for (int i : chosen_fields(s)) {
        const FieldRef r = resolve_field(app, s.fields[static_cast<std::size_t>(i)].name);
        out.push_back({r.area, r.index});
    }
    return out;
}

// An exception leaving a destructor during unwinding would end the program, so errors of this late
// close are swallowed.
PrinterSession::~PrinterSession() {
    if (!open_) return;
    try {
        close();
    } catch (...) {
        // Unwinding already: the channel is closed all the same.
    }
}

void PrinterSession::open(const std::string& target) {
    auto& pr = app_.rt().printer();
    pr.set_device(true);
    // Set before the target is opened: if that throws, the destructor still routes output back to
    // the screen.
    open_ = true;
    pr.set_printer_to(target);
    pr.begin_batch();
}

bool PrinterSession::close() {
    auto& pr = app_.rt().printer();
    // Cleared first, so a throw further down does not make the destructor close a second time.
    open_ = false;
    pr.set_device(false);
    pr.end_batch();
    pr.set_printer_to("");
    return !pr.close_failed();
}

bool listen_dru(App& app, const std::string& colour, int top, int left) {
    xb::Proc p(app.rt(), "LISTEN_DRU");
    auto& g = app.globals();
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    // Checked before the picker opens. lastrec counts deleted records too, so a table of only
    // deleted ones passes.
    if (area.lastrec() == 0) {
        con.tone(100, 1);
        notice(app, {"Die aktuelle Tabelle besitzt noch keinen Datensatz!",
                     "Die Erstellung eines Listenausdrucks ist daher nicht möglich!"_cp});
        return false;
    }
    ColourGuard keep(app);
    con.set_color(colour);
    const int extra = szusatz(app);
    // The wider name slot also goes into s.name_width, from which chosen_columns cuts the
    // headings.
    OrderState s = make_order_state(list_order_fields(app), 12 + extra);
    PickerWindow pick;
    if (!order_picker(app, colour, top, left, extra, s, pick)) return false;
    const std::vector<ListColumn> cols = chosen_columns(s);

    ListForm form;
    xb::Value schmalein = xb::Value::chr(padded("CHR(27)+(s16.66H", 70));
    xb::Value schmalaus = xb::Value::chr(padded("CHR(27)+(s10H", 70));
    xb::Value xseite = xb::Value::number(63, 2, 0);
    const int last = read_settings_form(app, colour, top + 5, left, top + 16, pick, [&](xb::GetList& gets) {
        form.add_fields(gets, top + 6, left + 2);
        gets.say_get(top + 12, left + 2, "ESC-Sequenz Schmalschrift:", schmalein, "_SCHMALEIN", "@S25");
        gets.say_get(top + 13, left + 2, "ESC-Sequenz Normalschrift:", schmalaus, "_SCHMALAUS", "@S25");
        gets.say_get(top + 14, left + 2, "Seitenlänge:              "_cp, xseite, "_XSEITE", "99",
                     [&xseite] { return xseite.number_value() > 10; });
    });
    if (last == 27) return false;

    const LineLayout layout = form.layout();
    const int zlen = width_estimate(cols, layout);
    if (!printerok(app)) return false;
    if (zlen > 80) {
        con.tone(800, 5);
        const Answer condensed =
            ask(app,
                {"Die markierten Datenfelder ergeben eine Länge von "_cp + std::to_string(zlen) + ".",
                 "Normalerweise sind nur 80 Zeichen pro Zeile möglich."_cp,
                 "Soll nun auf Schmalschrift umgeschalten werden, um trotzdem",
                 "alle markierten Datenfelder in einer Zeile unterzubringen?"},
                {" ^Ja ", " ^Nein "});
        // Any answer but J ends the action; a list too wide is not printed in normal type.
        if (!condensed.is('J')) return false;
        const std::string image = fenster(app, top + 1, left + 10, top + 4, left + 31, colour, g._rtyp[4], true);
        g._mpos[3] = -1;
        native::setmrc(app, top + 1, left);
        con.set_cursor(true);
        g._proz_ = "P4_1c";
        xb::GetList page(app.rt());
        // The page length entered before is offered again, now with room for three digits.
        page.say_get(top + 2, left + 12, "Seitenlänge:"_cp, xseite, "_XSEITE", "999",
                     [&xseite] { return xseite.number_value() > 10; });
        const int key = page.read();
        con.set_cursor(false);
        con.set_color(colour);
        // The screen comes back before the Esc test, so the small window is gone on both ways out.
        rest_scree(app, top + 1, left + 10, top + 4, left + 31, image);
        if (key == 27) return false;
    }

    ListJob job;
    job.cols = cols;
    job.layout = layout;
    job.sums = form.sums();
    ListPageSetup& setup = job.setup;
    // Read only here, since the condensed dialog may have changed it.
    setup.xseite = static_cast<int>(xseite.number_value());
    setup.condensed = zlen > 80;
    // Both sequences are turned into characters before anything is sent.
    setup.schmalein = makro(app, schmalein.text());
    setup.schmalaus = makro(app, schmalaus.text());
    setup.heading = xb::alltrim(form.mainheade.text());
    setup.headers = form.headers();
    setup.zeilfeld = header_line(cols, layout);
    setup.leftpos = layout.leftpos;
    setup.footer = [&g](int page) { return list_footer(g._versi1, g._versi2, page); };

    const WinData waiting = show_notice(app, {"Bitte Warten!", "Die aktuelle Tabelle wird gerade ausgedruckt!"});
    const bool printed = print_list(app, s, job);
    if (printed) con.tone(800, 1);
    rest_scree(app, waiting);
    return printed;
}

// The order is fixed: open, begin, body, end, close. The session is declared first and so outlives
// the sink and the pages, and the closing result is passed on to the caller.
bool print_list(App& app, const OrderState& s, const ListJob& job, const std::string& target) {
    PrinterSession session(app);
    session.open(target);
    PrinterSink sink(app);
    ListPages pages(sink, job.setup);
    pages.begin();
    write_body(app.rt(), workspace(app).current(), column_sources(app, s), job.cols, job.layout, job.sums,
               {[&](std::string_view line) { pages.record(line); },
                [&](const std::string& dashes, const std::string& sums) { pages.sums(dashes, sums); }});
    pages.end();
    return session.close();
}

void proz4_1(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ4_1");
    app.globals()._proz_ = "P4_1";
    listen_dru(app, app.globals()._fnwin, 6, 19);
}

}  // namespace karteo
