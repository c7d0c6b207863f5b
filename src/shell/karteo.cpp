/*
 * Turns the command line into the identity and start-mode globals and hands over to main_loop,
 * with two early ways out: the usage text when there are no words, and the key echo when the
 * environment asks for it. The text and path rules work on plain strings without an App.
 * karteo_main sets the globals first, because show_usage reads _versi2 and initialize later reads
 * _showfirst, _dosjn and both version strings.
 */
#include "shell/karteo.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "runtime/value/cp437.h"
#include "shell/actions.h"
#include "shell/main_loop.h"
#include "ui/native/native.h"

namespace karteo {

namespace {


void show_usage(App& app) {
    auto& con = app.console();
    con.clear_screen();
    con.tone(800, 5);
    for (const std::string& line : usage_lines(app.globals()._versi2)) con.qout(line);
    con.inkey(0);
    con.clear_typeahead();
}

}  // namespace

std::vector<std::string> usage_lines(const std::string& versi2) {
    // The last two characters complete the program name: "Karteo 1.28" gives "28" and so
    // KRT1_28.EXE. Without the length test, substr would throw on a string shorter than two.
    std::string nn = versi2.size() >= 2 ? versi2.substr(versi2.size() - 2) : versi2;
    return {
        "F E H L E R  beim Aufruf von " + versi2 + " !!!!",
        "",
        "Aufruf:    KRT1_" + nn + ".EXE  WIN   .... Starten von " + versi2 + " von Windows aus",
        "           KRT1_" + nn + ".EXE  DOS   .... Starten von " + versi2 + " von MS-DOS aus",
        "",
        "Weiter mit beliebiger Taste...",
    };
}

std::string help_directory(const std::vector<std::string>& arguments,
                           const std::string& current_dos_dir) {
    if (arguments.size() >= 2) return arguments[1] + "\\";
    std::string dir = current_dos_dir;
    // "C:\DATA" gains a backslash, the root "C:\" stays as it is, and an empty directory becomes
    // "\".
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

// rfind with position 0 can match at the start and nowhere else: "dos" and "DOSX" qualify, "MSDOS"
// does not.
bool is_dos_mode(const std::string& word) { return xb::cp437_upper_text(word).rfind("DOS", 0) == 0; }

void key_echo(App& app) {
    auto& con = app.console();
    con.set_color("W/N");
    con.clear_screen();
    con.say(0, 0, "Tastencodes (Strg-Q beendet)");
    con.set_mouse_events(xb::mouse_mask::left_pressed | xb::mouse_mask::right_pressed);
    for (;;) {
        int k = con.inkey(0);
        std::string line = "Taste: " + std::to_string(k);
        if (k == xb::key::mouse) {
            const auto& m = con.mouse_event();
            line += " Maus " + std::to_string(m.row) + "," + std::to_string(m.col) + " Knopf " +
                    std::to_string(m.buttons) + " Ereignis " + std::to_string(m.mask);
        }
        con.qout(line);
        if (k == xb::key::ctrl_q) return;
    }
}

void karteo_main(App& app, const std::vector<std::string>& arguments) {
    xb::Proc proc(app.rt(), "KARTEO");
    Globals& g = app.globals();

    native::mouseoff(app);
    g._versi1 = "1994";
    g._versi2 = "Karteo 1.28";
    g._wohelp = help_directory(arguments, app.rt().fs().current_dos_dir());
    g._showfirst = true;

    if (arguments.empty()) {
        show_usage(app);
        return;
    }
    g._bs = arguments[0];
    g._dosjn = is_dos_mode(g._bs);

    if (const char* echo = std::getenv("KARTEO_KEYECHO"); echo && std::string(echo) == "1") {
        key_echo(app);
        return;
    }

    // Stands after the early returns so that the usage text and the key echo keep a visible
    // palette; initialize fades it in again.
    if (g._dosjn) native::lightoff(app, 30);
    register_menu_actions(app);
    // Returns only when a recovery found Esc as the last key; the exit
    // action ends the program with xb::Quit.
    main_loop(app);
}

}  // namespace karteo
