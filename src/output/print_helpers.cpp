/*
 * Turns escape-sequence texts into printer characters and puts them on the runtime's printer
 * channel. esc_drucke() joins the two halves: makro() splits the text, evaluates its CHR pieces
 * and copies the rest, then PrinterSink::send() writes the result. printerok() stands apart and
 * repeats its question until the printer is ready or the user gives up.
 */
#include "output/print_helpers.h"

#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

std::string makro(App& app, const std::string& text) {
    xb::Proc p(app.rt(), "MAKRO");
    std::string out;
    for (const MakroPiece& piece : makro_pieces(text)) {
        if (!piece.evaluate) {
            out += piece.text;
            continue;
        }
        // The type check runs inside the guarded call, so a result that is no text reaches the
        // same handlers as an expression that fails.
        xb::Value v = app.rt().guarded([&] {
            xb::Value r = app.rt().eval(piece.text);
            if (!r.is_text()) {
                xb::Error e(xb::ErrorClass::Expression, "type mismatch");
                e.operation = piece.text;
                throw e;
            }
            return r;
        });
        out += v.text();
    }
    return out;
}

bool esc_drucke(App& app, const std::string& text) {
    PrinterSink(app).send(makro(app, text));
    return true;
}

bool printerok(App& app) {
    xb::Proc p(app.rt(), "PRINTEROK");
    auto& con = app.console();
    app.rt().printer().set_device(false);
    while (!app.rt().printer().is_printer()) {
        con.tone(800, 10);
        const Answer again = ask(app, {"Der Drucker ist im Moment nicht betriebsbereit!",
                                       "Soll ein neuer Versuch gestartet werden?"},
                                 {" ^Ja ", " ^Nein "});
        con.set_cursor(false);
        if (!again.is('J')) return false;
    }
    return true;
}

void PrinterSink::say(int row, int col, std::string_view text) {
    app_.rt().printer().say(row, col, text);
}

void PrinterSink::send(const std::string& sequence) {
    auto& pr = app_.rt().printer();
    // Read before the output: a head counted at row 5, column 10 is set back there however many
    // characters the sequence has.
    const int row = pr.prow(), col = pr.pcol();
    pr.out(sequence);
    pr.setprc(row, col);
}

void PrinterSink::eject() { app_.rt().printer().eject(); }

}  // namespace karteo
