/*
 * Runs the statistics menu and computes sum, mean and count of a numeric field. proz5_3 repeats
 * its menu until nothing is picked and hands over to summe_mitt or to group_coun. summe_mitt takes
 * the combined field list, keeps the numeric entries and repeats picking and computing in the same
 * way, while the conversion of the results to text lies in the statistics rules.
 */
#include "utilities/statistics.h"

#include "app/engine.h"
#include "app/relation.h"
#include "runtime/value/cp437.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/pickers.h"
#include "ui/window.h"
#include "utilities/grouping.h"
#include "utilities/statistics_rules.h"

namespace karteo {

using namespace xb::literals;

// Returns false when no table is open, it has no records or no numeric field; otherwise true, even
// if the user leaves the list without picking.
bool summe_mitt(App& app, const std::string& colour, int top, int left) {
    xb::Proc p(app.rt(), "SUMME_MITT");
    auto& g = app.globals();
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    if (!area.used() || area.lastrec() == 0) return false;
    const std::vector<RelField> numeric = numeric_fields(field_list(app));
    // While a relation is active the window and list are 9 columns wider, because child fields are
    // listed with a prefix and "->" before their names.
    const int s = g._relok ? 9 : 0;
    if (numeric.empty()) {
        con.tone(800, 5);
        notice(app, {"Die aktuelle Tabelle besitzt keine numerischen Felder!",
                     "Die Bildung einer Summe bzw. Mittelwertes ist daher nicht möglich!"_cp});
        return false;
    }
    std::vector<std::string> names;
    // Upper case is for the display only; the sum is computed with the name as the field list
    // gives it.
    for (const auto& f : numeric) names.push_back(xb::cp437_upper_text(f.name));
    ColourGuard keep(app);
    con.set_color(colour);
    // At most 8 fields are visible at once. With top = 5 and 3 fields the frame covers rows 8 to
    // 13 and the list rows 9 to 11.
    const int v = std::min(static_cast<int>(names.size()), 8);
    const int wt = top + 3, wl = left + 11, wb = top + 5 + v, wr = left + 25 + s;
    const std::string saved = fenster(app, wt, wl, wb, wr, colour, g._rtyp[3], true);
    int choice = 1;
    for (;;) {
        g._mpos[1] = top + 3;
        g._mpos[2] = left + 11;
        g._mpos[3] = top + v + 2;
        if (names.size() > 1) {
            native::mouseoff(app);
            con.say(g._mpos[3], g._mpos[2], std::string(1, static_cast<char>(30)));
            con.say(g._mpos[3] + 1, g._mpos[2], std::string(1, static_cast<char>(31)));
            native::mouseon(app);
        }
        con.set_color(colour);
        // The last choice is handed back as the starting entry, so the list reopens on the field
        // just computed.
        const int picked = pick_list(app, top + 4, left + 13, top + 3 + v, left + 22 + s, names, {}, choice);
        clear_hot_spots(app);
        if (picked == 0) break;
        choice = picked;
        const std::string expr = numeric[static_cast<std::size_t>(choice - 1)].name;
        WinData box = show_notice(app, {"Summe und Mittelwert werden gerade berechnet!",
                                        "Bitte haben Sie etwas Geduld..."});
        con.flush();
        // SUM, AVERAGE and COUNT over the same records in one pass: the
        // mean is the sum by the count with the default decimals, as
        // AVERAGE gives it.
        long count = 0;
        xb::Value sum, mean;
        app.rt().guarded([&] { sum = area.sum({expr}, xb::Scope::all(), &count)[0]; });
        // Records may exist and still none be counted, for instance when a filter hides them. The
        // division is then skipped and mean_of supplies 0.
        if (count > 0)
            mean = xb::Value::number(sum.number_value() / static_cast<double>(count), -1,
                                     app.rt().settings().decimals);
        rest_scree(app, box);
        const auto texts = statistic_texts(sum, mean_of(mean, count), count);
        con.tone(100, 1);
        notice(app, {"Folgende statistischen Werte wurden für"_cp, "das Feld '" + names[static_cast<std::size_t>(choice - 1)] + "' berechnet:",
                     texts[0], texts[1], texts[2]});
    }
    rest_scree(app, wt, wl, wb, wr, saved);
    return true;
}

void proz5_3(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ5_3");
    auto& g = app.globals();
    const std::vector<std::string> items{"^Summe/Mittelwert", "^Gruppenbildung"};
    const std::vector<std::string> messages{"Bildung der Summe/Mittelwert über ein numerisches Feld"_cp,
                                            "Bildung von Summen über einzelne Gruppen"_cp};
    int choice = 1;
    for (;;) {
        // Set again on each pass, because the branches below overwrite it and the help text is
        // looked up by it.
        g._proz_ = "P5_3";
        // The area is saved before the menu is drawn and put back on both ways through the loop,
        // so the next pass saves a clean background.
        const std::string region = save_scree(app, 5, 45, 9, 78);
        choice = togglemenu(app, choice, items, messages, 7, 47);
        if (choice == 0) {
            rest_scree(app, 5, 45, 9, 78, region);
            break;
        }
        if (choice == 1) {
            g._proz_ = "P5_3A";
            summe_mitt(app, g._fnwin, 5, 30);
        } else {
            g._proz_ = "P5_3B";
            group_coun(app, g._fnwin, 11, 3, g._fhwin, 3, 5, false);
        }
        rest_scree(app, 5, 45, 9, 78, region);
    }
}

}  // namespace karteo
