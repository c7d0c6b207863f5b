// Helpers for the printing and export scenarios: the sample tables, the
// picker and form keys a user presses, and the pieces of expected output.
#pragma once

#include <stdlib.h>

#include <initializer_list>
#include <string>

#include "frame_support.h"
#include "runtime/db/workspace.h"
#include "runtime/value/value.h"
#include "app/engine.h"
#include "tables/table_helpers.h"

namespace karteo::test {

// KUNDEN.DBF, open in the current area: fields NAME C10, BETRAG N6.2,
// DATUM D, AKTIV L, MENGE N3, NOTIZ M (memo fields get no picker row);
// records Meier, Huber, Weg (deleted), Bauer (empty date).
inline void make_kunden(App& app) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("KUNDEN.DBF", {{"NAME", 'C', 10, 0, 0},
                                   {"BETRAG", 'N', 6, 2, 0},
                                   {"DATUM", 'D', 8, 0, 0},
                                   {"AKTIV", 'L', 1, 0, 0},
                                   {"MENGE", 'N', 3, 0, 0},
                                   {"NOTIZ", 'M', 10, 0, 0}});
    usenet(app, "KUNDEN.DBF", true);
    xb::WorkArea& a = ws.current();
    struct Row {
        const char* name;
        double betrag;
        long datum;
        bool aktiv;
        double menge;
    };
    const Row rows[] = {{"Meier", 12.5, xb::julian_from_ymd(2026, 12, 24), true, 999},
                        {"Huber", -3.25, xb::julian_from_ymd(2025, 1, 5), false, 1},
                        {"Weg", 999.99, xb::julian_from_ymd(2000, 1, 1), true, 5},
                        {"Bauer", 100, 0, false, 0}};
    for (const Row& r : rows) {
        appendnet(app);
        a.put("NAME", xb::Value::chr(r.name));
        a.put("BETRAG", xb::Value::number(r.betrag));
        a.put("DATUM", xb::Value::date(r.datum));
        a.put("AKTIV", xb::Value::logical(r.aktiv));
        a.put("MENGE", xb::Value::number(r.menge));
        a.put("NOTIZ", xb::Value::chr(std::string("Notiz zu ") + r.name));
    }
    a.go_to(3);
    a.delete_record();
    a.go_top();
    app.globals().dateiname = "KUNDEN.DBF";
}

// VIELE.DBF, open: one field NR N3 with the records 1 .. n.
inline void make_viele(App& app, int n) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("VIELE.DBF", {{"NR", 'N', 3, 0, 0}});
    usenet(app, "VIELE.DBF", true);
    for (int i = 1; i <= n; ++i) {
        appendnet(app);
        ws.current().put("NR", xb::Value::number(i));
    }
    ws.current().go_top();
    app.globals().dateiname = "VIELE.DBF";
}

// Printer output goes to LPT1.PRN in the working directory.
inline void printer_port_is_lpt1_prn() { unsetenv("KARTEO_LPT1"); }

// Chooses the picker rows in the given order (1-based), then Alt-W. The
// picker opens on row 1 and after each choice on the row below it.
inline void pick(Scenario& s, std::initializer_list<int> rows, int count) {
    int cur = 1;
    for (int r : rows) {
        for (; cur < r; ++cur) s.press(xb::key::down);
        for (; cur > r; --cur) s.press(xb::key::up);
        s.press(xb::key::enter);
        cur = r + 1 > count ? count : r + 1;
    }
    s.press(xb::key::alt_w);
}

// Form input: "" is Enter, "#" is PgDn (ends the form), anything else is
// typed and confirmed with Enter (the program runs with SET CONFIRM ON).
inline void fill(Scenario& s, std::initializer_list<std::string> tokens) {
    for (const std::string& t : tokens) {
        if (t == "#") {
            s.press(xb::key::pgdn);
            continue;
        }
        if (!t.empty()) s.type(t);
        s.press(xb::key::enter);
    }
}

inline std::string nl(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\r\n";
    return out;
}
inline std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

inline const std::string kCondensed = "\x1B(s16.66H";
inline const std::string kNormal = "\x1B(s10H";
inline std::string list_foot(int page) {
    return "(C) 1994 Karteo Software / Ausdruck von Karteo 1.28" + sp(13) + "Seite -" + std::to_string(page) + "-";
}
inline std::string label_foot(int page) {
    return "(C) 1994 Karteo Software / Ausdruck von Karteo 1.28" + sp(15) + "Seite -" + std::to_string(page) + "-";
}

}  // namespace karteo::test
