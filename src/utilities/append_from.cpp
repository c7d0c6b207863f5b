/*
 * Lets the user pick another table of the directory whose fields suit the current one and appends
 * its records. The candidates are examined in a free work area, sorted by name and offered in a
 * pick list, and the chosen one is read into the table that was current at the start. Once the
 * search is over, each way out calls one shared lambda that puts back the colour and the EXACT
 * setting.
 */
#include "utilities/append_from.h"

#include <algorithm>

#include "app/engine.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "ui/dialog.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/pickers.h"
#include "ui/window.h"
#include "utilities/relation_rules.h"
#include "utilities/table_search.h"

namespace karteo {

using namespace xb::literals;

// True means the append ran. False covers no open table, no candidate and a cancelled choice; a
// failing append is rethrown after the screen has been put back.
bool _append_fr(App& app, int top, int left, const std::string& colour) {
    xb::Proc p(app.rt(), "_APPEND_FR");
    auto& g = app.globals();
    auto& con = app.console();
    xb::Workspace& ws = workspace(app);
    xb::WorkArea& current = ws.current();
    if (!current.used()) return false;
    const int current_area = current.number();
    const std::string old_colour = con.color();
    con.set_color(g._fmess1);
    WinData box = show_notice(app, {"Die Suche nach DBF-Dateien mit denselben Feldern läuft gerade..."_cp,
                                    "Bisher gefunden DBF's: "});
    con.say(13, 50, "noch keine");
    const std::vector<xb::FieldInfo> fields = current.structure();
    auto& settings = app.rt().settings();
    const bool exact = settings.exact;
    // EXACT stays on until restore() runs, so it covers the append as well as the search.
    settings.exact = true;
    auto restore = [&] {
        con.set_color(old_colour);
        settings.exact = exact;
    };

    // Area 0 selects a free area, so the target table stays open and the reference current remains
    // usable for the append below.
    ws.select(0);
    std::vector<std::string> found;
    const std::vector<std::string> files = without_file(table_names(app), g.dateiname);
    for_each_table(app, files, [&](const std::string& file, const std::vector<xb::FieldInfo>& structure) {
        if (!append_candidate(fields, structure)) return;
        // The nine blanks wipe what a longer text left behind: a five-character name covers 14
        // cells, enough to clear the 10 of "noch keine".
        con.say(13, 50, file + std::string(9, ' '));
        found.push_back(file);
    });
    ws.select(current_area);

    if (found.empty()) {
        con.tone(800, 1);
        rest_scree(app, box);
        notice(app, {"Es konnten keine Tabellen ausfindig gemacht werden,",
                     "die dieselben Schlüsselfelder wie die aktive Tabelle besitzen!"_cp});
        restore();
        return false;
    }
    std::sort(found.begin(), found.end());
    con.set_color(colour);
    native::mouseoff(app);
    // The search box goes before the window is drawn, since fenster() saves what lies beneath it
    // and would otherwise bring parts of the box back later.
    rest_scree(app, box);
    const std::string row22 = save_scree(app, 22, 0, 22, 79);
    zentr_(app, "Wählen nun Sie die Tabelle aus, dessen Datensätze angehängt werden sollen!"_cp, g._fmessage, 22);
    const std::string saved = fenster(app, top, left, top + 8, left + 18, colour, g._rtyp[3], true);
    con.say(top, left + 2, std::string(1, '\x10') + "Anfügen von"_cp + std::string(1, '\x11'));
    g._mpos[3] = top + 5;
    con.say(top + 5, left, std::string(1, static_cast<char>(30)));
    con.say(top + 6, left, std::string(1, static_cast<char>(31)));
    g._proz_ = "P1_10";
    con.tone(100, 1);
    native::mouseon(app);
    const int choice = pick_list(app, top + 1, left + 2, top + 6, left + 15, found);
    rest_scree(app, top, left, top + 8, left + 18, saved);
    clear_hot_spots(app);
    if (choice == 0) {
        rest_scree(app, 22, 0, 22, 79, row22);
        restore();
        return false;
    }
    // The choice counts from 1 and 0 means nothing was picked, so choice 1 is found[0].
    const std::string chosen = found[static_cast<std::size_t>(choice - 1)];
    WinData work = show_notice(app, {"Die Datensätz der Tabelle "_cp + xb::upper(chosen) + " werden",
                                     "gerade an die Tabelle " + xb::upper(g.dateiname) + " angehängt!"_cp,
                                     "Bitte warten..."});
    con.flush();
    try {
        app.rt().guarded([&] { current.append_from(g._dir + chosen, xb::Scope::all()); });
    } catch (...) {
        rest_scree(app, work);
        rest_scree(app, 22, 0, 22, 79, row22);
        restore();
        throw;
    }
    write_through(app);
    con.tone(100, 1);
    rest_scree(app, 22, 0, 22, 79, row22);
    rest_scree(app, work);
    restore();
    return true;
}

void proz1_4(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ1_4");
    _append_fr(app, 8, 18, app.globals()._fnwin);
}

}  // namespace karteo
