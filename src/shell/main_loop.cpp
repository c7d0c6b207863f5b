/*
 * Builds the program state and the screen from scratch, then runs the menu until an exception ends
 * the pass. initialize works in a fixed order: reset the globals, load the vocabulary, correct the
 * layout, draw, derive colours, and save the finished background for the pull-downs. Because
 * main_loop calls it again after each recovery that does not end the program, whatever it sets
 * must bear being set repeatedly. _showfirst is the state that tells the first pass from the later
 * ones.
 */
#include "shell/main_loop.h"
#include "runtime/console/keys.h"

#include <cstdlib>

#include "app/recovery.h"
#include "errors/handlers.h"
#include "errors/recovery_point.h"
#include "shell/actions.h"
#include "shell/catalogue.h"
#include "tables/file_helpers.h"
#include "ui/status.h"
#include "app/engine.h"
#include "ui/menu.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

// Fills the row below the menu bar with 80 copies of the pattern character and puts the previous
// colour back. initialize calls it after drawing the frame lines, so the pattern replaces the line
// just drawn on that row.
void setup(App& app) {
    xb::Proc proc(app.rt(), "SETUP");
    auto& con = app.console();
    auto& g = app.globals();
    const std::string before = con.color();
    con.set_color(g._fstandard);
    std::string pattern;
    for (int i = 0; i < 80; ++i) pattern += g._hmzeichen;
    con.say(g._mzeile + 1, 0, pattern);
    con.set_color(before);
    _aktdirect(app, "BG+/N", 1);
}

void initialize(App& app) {
    xb::Proc proc(app.rt(), "INITIALIZE");
    auto& con = app.console();
    auto& g = app.globals();
    auto& s = app.rt().settings();

    // 1. Runtime settings.
    s.bell = false;
    s.date_format = xb::DateFormat::German;
    s.century = true;
    s.deleted = false;
    s.confirm = true;
    s.exact = true;
    s.cancel = false;

    // 2.-3. Global state.
    g._fktkeys.fill("^");
    g._dir.clear();
    close_recovery(app);
    g._relok = g._wahlchang = false;
    g._errortext.fill("");
    g._mpos.fill(-1);
    new_fehler(app);
    g._proz_ = " ";
    g._m_zeile = g._m_spalte = 0;
    g._m_taste = g._f1da = g._showbalke = g._filteron = g._indexon = g._sorton = false;
    g._umenwahl = 1;
    register_runtime_hooks(app);
    install_menu_hooks(app);

    // 4. Mouse.
    if (native::mouseini(app) > 0) {
        g._mouseda = true;
        native::mevent(app, 10);
        native::mouseoff(app);
    } else {
        g._mouseda = false;
    }

    // 5. Vocabulary.
    load_frame_styles(g);
    // NO_COLOR (set and not empty) asks for the monochrome look as well.
    const char* no_color = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as unset, hence the test of its first character as well as of the
    // pointer.
    const bool colour = con.is_color() && !(no_color && *no_color);
    dateneinle(g, colour, g._versi1, g._versi2);

    // 6.-8.
    g._aktfarb = con.color();
    g._firstdruc = true;
    g._hmenwahl = 1;
    g._fcopyrigh = g._fmenue;
    g._mrahmen = "Einfach";
    // 25 lies below the last screen row and fails both row tests for the message lines further
    // down, so -1 means a screen without them. A negative menu row becomes 1, which leaves row 0
    // for the line above the bar.
    if (g._zmessage == -1) g._zmessage = 25;
    if (g._mzeile < 0) g._mzeile = 1;
    // Turns a frame word into its characters, ignoring the case of ASCII letters: "Doppelt"
    // selects _rtyp[1], and "Einfach" or any other word selects _rtyp[5]. It needs the styles that
    // load_frame_styles has put in place.
    auto resolve = [&](const std::string& word) {
        std::string up;
        for (char c : word) up += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return up == "DOPPELT" ? g._rtyp[1] : g._rtyp[5];
    };
    g._mrahmen = resolve(g._mrahmen);
    g._umrahmen = resolve(g._umrahmen);
    arraycheck(g);

    // 9.-11. Title and menu bar.
    con.clear_to(0, 0, 24, 79);
    if (g._zueber >= 0 && !g._ueberschr.empty() && !g._ausrichtu.empty())
        textzeile(app, g._ueberschr, g._zueber, g._ausrichtu, g._fueberschr);
    {
        const std::string before = con.color();
        con.set_color(g._fmenue);
        con.say(g._mzeile, 0, std::string(80, ' '));
        con.set_cursor(false);
        for (int i = 1; i <= g._manz; ++i)
            buchstabe_(app, g._mzeile, g._mspalte[i], g._hmenpkt[i], g._fhletter);
        con.set_color(before);
    }

    // 12.-13. Pattern and lines.
    native::att(app, g._mzeile + 1, 0, g._zmessage - 1, 79, 3,
                static_cast<unsigned char>(g._hmzeichen[0]));
    if (!g._mrahmen.empty()) {
        const std::string before = con.color();
        con.set_color(g._fmenline);
        const std::string line(80, g._mrahmen[1]);
        con.say(g._mzeile - 1, 0, line);
        con.say(g._mzeile + 1, 0, line);
        // The two tests keep the lines on rows 0 to 24: a message row of 22 gets lines on 23 and
        // 21, 24 gets just the one on 23, and 25 gets none.
        if (g._zmessage <= 23) con.say(g._zmessage + 1, 0, line);
        if (g._zmessage <= 24) con.say(g._zmessage - 1, 0, line);
        con.set_color(before);
    }

    // 14. Notice.
    if (!g._copyright.empty()) {
        // Cut or padded to exactly 79 characters, the notice overwrites columns 0 to 78 and leaves
        // the last cell of the bottom row alone.
        std::string notice = g._copyright.substr(0, 79);
        notice.resize(79, ' ');
        const std::string before = con.color();
        con.set_color(g._fcopyrigh);
        con.say(24, 0, notice);
        con.set_color(before);
    }

    // 15. Pattern row 3 and the directory row.
    setup(app);

    // 16. Derived colours.
    g._fhmenakt = colour_foreground(g._fhletter) + "/" + colour_background(g._famenue);
    g._fumenakt = colour_foreground(g._fuletter) + "/" + colour_background(g._faumenue);
    g._fumena_ = g._faumen_;

    // 17. Leftover work files.
    del(app, g._dir + "_temp1.dbf");
    // Each del first runs the write test, so a drive that refuses the probe raises the retry
    // question during start-up. The result is ignored: after a "Nein" the file stays and
    // initialisation goes on.
    del(app, g._dir + "_temp.dbf");

    // 18.
    freigabe(app);

    // 19. Palette.
    if (g._showfirst && g._dosjn) {
        native::lighton(app, 35);
        // Counterpart of the fade-out in karteo_main. Once cleared, a later pass after a recovery
        // does not fade in again; main_loop clears it too, for passes that broke off before this
        // point.
        g._showfirst = false;
    }
    native::setrgb(app, 2, 15, 30, 31);
    native::setrgb(app, 1, 0, 32, 62);
    native::setrgb(app, 6, 63, 63, 0);

    // 20. The clean background of the pull-downs.
    native::mouseoff(app);
    // Must follow all the drawing above, since this copy is what the pull-downs treat as empty
    // background. With the menu bar on row 2 it covers rows 2 to 17.
    g._menbild = con.save_screen(2, 0, g._mzeile + 15, 79);

    // 21.
    con.set_cursor(false);
    con.set_color(g._fstandard);
    bind_f1(app);

    // 22. Move the last pull-down left until it fits.
    g._mspalteal = g._mspalte[g._manz];
    while (g._mspalte[g._manz] + g._umlen[g._manz] + 1 >= 79) --g._mspalte[g._manz];

    // 23.
    native::setmrc(app, 12, 40);
}

void main_loop(App& app) {
    auto& con = app.console();
    auto& g = app.globals();
    for (;;) {
        // The inner loop has no exit of its own, so this call comes back through an exception that
        // the recovery point has taken in. Its result does not matter here: the clean-up below is
        // the same either way.
        bool ended = recovery_point(app, [&] {
            initialize(app);
            bind_alt_x(app);
            for (;;) {
                con.set_color(g._fstandard);
                menuecreat(app);
            }
        });
        (void)ended;
        close_databases(app);
        g._showfirst = false;
        freigabe(app);
        con.set_color(g._fstandard);
        bind_f1(app);
        // Esc is tested before the typeahead is dropped. Any other last key starts a new pass, and
        // keys still waiting must not act on the fresh menu.
        if (con.last_key() == xb::key::esc) return;
        con.clear_typeahead();
    }
}

}  // namespace karteo
