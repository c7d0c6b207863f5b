/*
 * Takes one label run from the field choice to the last sheet. The order picker and the settings
 * form come first, and their answers are packed into a LabelSetup before anything goes to the
 * printer. Then the current work area is walked from top to end: the texts of each undeleted
 * record go to LabelPages, which counts the rows and sets the footers, while the printer session
 * closes the channel at the end.
 */
#include "output/label_print.h"

#include "output/field_order.h"
#include "output/label_print_rules.h"
#include "output/list_print.h"
#include "output/print_helpers.h"
#include "runtime/db/workspace.h"
#include "runtime/forms/read.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "app/action_table.h"
#include "ui/menu_choice.h"
#include "app/engine.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

bool druck_etik(App& app, int top, int left, const std::string& colour) {
    xb::Proc p(app.rt(), "DRUCK_ETIK");
    auto& g = app.globals();
    auto& con = app.console();
    ColourGuard keep(app);
    con.set_color(colour);
    // The relation's combined list (a name slot of 21) comes with the
    // relation module.
    const int extra = 0;
    OrderState s = make_order_state(table_order_fields(app), 10);
    PickerWindow pick;
    if (!order_picker(app, colour, top, left, extra, s, pick)) return false;

    xb::Value leftpos = xb::Value::number(0, 2, 0);
    // The blanks give the field room for 77 characters, of which the @S15 picture shows 15 at a
    // time; they are trimmed again before use.
    xb::Value schrift = xb::Value::chr("CHR(27)+(s3B" + std::string(65, ' '));
    xb::Value pagelen = xb::Value::number(63, 2, 0);
    xb::Value eabstand = xb::Value::number(3, 2, 0);
    const int last = read_settings_form(app, colour, top + 5, left, top + 11, pick, [&](xb::GetList& gets) {
        gets.say_get(top + 6, left + 2, "Position linker Rand:       ", leftpos, "_LEFTPOS", "99",
                     [&leftpos] { return leftpos.number_value() >= 0; });
        gets.say_get(top + 7, left + 2, "Schriftart (ESC-Sequenz):   ", schrift, "_SCHRIFT", "@S15");
        gets.say_get(top + 8, left + 2, "Max. Zeilen pro Seite:      ", pagelen, "_PAGELEN", "99",
                     [&pagelen] { return pagelen.number_value() > 0; });
        gets.say_get(top + 9, left + 2, "Etikettenabstand in Zeilen: ", eabstand, "_EABSTAND", "99",
                     [&eabstand] { return eabstand.number_value() > 0; });
    });
    const std::vector<int> chosen = chosen_fields(s);
    const int etikz = static_cast<int>(chosen.size());
    // 27 is the code of Esc; the choice and the settings are dropped and nothing is printed.
    if (last == 27) return false;

    LabelSetup setup;
    setup.leftpos = static_cast<int>(leftpos.number_value());
    setup.pagelen = static_cast<int>(pagelen.number_value());
    setup.spacing = static_cast<int>(eabstand.number_value());
    setup.lines = etikz;
    if (!label_fits_page(etikz, setup.pagelen)) {
        con.tone(100, 1);
        notice(app, {"Ein Etikett mit " + std::to_string(etikz) + " Zeilen paßt nicht auf eine Seite"_cp,
                     "mit " + std::to_string(setup.pagelen) + " Zeilen, deren letzte die Fußzeile trägt!"_cp});
        return false;
    }
    if (!printerok(app)) return true;
    const std::string font = xb::alltrim(schrift.text());
    // Turned into characters before anything is sent.
    setup.font = font.empty() ? "" : makro(app, font);
    setup.footer = [&g](int page) { return label_footer(g._versi1, g._versi2, page); };

    const WinData waiting =
        show_notice(app, {"Bitte Warten!", "Die gewünschten Etiketten werden gerade gedruckt!"_cp});

    xb::WorkArea& area = workspace(app).current();
    // index and fields run parallel to the label lines. fields points into s.fields, so that
    // vector must not change while printing.
    std::vector<int> index;
    std::vector<const OrderField*> fields;
    for (int i : chosen) {
        fields.push_back(&s.fields[static_cast<std::size_t>(i)]);
        index.push_back(area.field_index(fields.back()->name));
    }
    // Declared before the sink and the pages so that it is destroyed after them; its destructor
    // closes the channel when something below throws.
    PrinterSession session(app);
    session.open("LPT1");
    PrinterSink sink(app);
    LabelPages pages(sink, setup);
    pages.begin();
    std::vector<std::string> lines(index.size());
    xb::Value v;
    app.rt().guarded([&] { area.go_top(); });
    while (!area.eof()) {
        if (!area.deleted()) {
            for (std::size_t i = 0; i < index.size(); ++i) {
                // A negative index gives a Nil value and so an empty text: the line stays in the
                // label and the lines below it keep their places.
                if (index[i] >= 0) area.get(index[i], v);
                else v = xb::Value();
                lines[i] = label_value(v, fields[i]->length, fields[i]->decimals, app.rt().settings());
            }
            pages.label(lines);
        }
        pages.page_check();
        app.rt().guarded([&] { area.skip(1); });
    }
    pages.end();
    // Closed by hand for the result; the tone is given only on success, and the destructor then
    // finds nothing left to close.
    if (session.close()) con.tone(800, 1);
    rest_scree(app, waiting);
    return true;
}

void proz4_2(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ4_2");
    app.globals()._proz_ = "P4_2";
    druck_etik(app, 6, 19, app.globals()._fnwin);
}

}  // namespace karteo
