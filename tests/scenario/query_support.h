// Helpers for the query dialogs' scenario tests: a customer table and the
// program's menu running on it, as after "Öffnen".
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "frame_support.h"
#include "runtime/db/workspace.h"
#include "runtime/value/value.h"
#include "app/enabling.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "ui/menu.h"
#include "ui/status.h"

namespace karteo::test {

struct Kunde {
    std::string name, ort;
    double betrag;
    int year, month, day;
    bool aktiv;
};

// KUNDEN.DBF: NAME C20, ORT C15, BETRAG N8.2, DATUM D, AKTIV L, NOTIZ M.
inline void make_kunden(App& app, const std::vector<Kunde>& rows, const std::string& file = "KUNDEN.DBF") {
    xb::Workspace& ws = workspace(app);
    ws.create_table(file, {{"NAME", 'C', 20, 0, 0},
                           {"ORT", 'C', 15, 0, 0},
                           {"BETRAG", 'N', 8, 2, 0},
                           {"DATUM", 'D', 8, 0, 0},
                           {"AKTIV", 'L', 1, 0, 0},
                           {"NOTIZ", 'M', 10, 0, 0}});
    usenet(app, file, true);
    for (const Kunde& k : rows) {
        appendnet(app);
        auto& a = ws.current();
        a.put("NAME", xb::Value::chr(k.name));
        a.put("ORT", xb::Value::chr(k.ort));
        a.put("BETRAG", xb::Value::number(k.betrag, 8, 2));
        a.put("DATUM", xb::Value::date(xb::julian_from_ymd(k.year, k.month, k.day)));
        a.put("AKTIV", xb::Value::logical(k.aktiv));
    }
    ws.current().go_top();
}

inline const std::vector<Kunde>& kunden() {
    static const std::vector<Kunde> rows{{"Meier", "WIEN", 700, 2020, 5, 1, true},
                                         {"Bauer", "GRAZ", 120, 2019, 1, 2, false},
                                         {"Huber", "WIEN", 300, 2021, 3, 3, true},
                                         {"Aigner", "LINZ", 950, 2018, 7, 4, true},
                                         {"Wagner", "WIEN", 510, 2022, 2, 5, false}};
    return rows;
}

// The program's menu on an open table: setup makes and opens the table
// (dateiname set), then the enabling and status line are those of an open
// table and the menu runs until the scenario ends. *out is the App.
inline void start_menu(Scenario& s, std::function<void(App&)> setup, std::atomic<App*>* out) {
    start_after_init(s, [setup = std::move(setup), out](App& app) {
        register_menu_actions(app);
        setup(app);
        set_table_open_enabling(app);
        // The first key of a run draws the frame's rows; here a table is open.
        app.globals()._firstdruc = false;
        _aktdbfdat(app, app.globals()._fmenline, 1);
        *out = &app;
        for (;;) menuecreat(app);
    });
}

inline void open_kunden(App& app, const std::vector<Kunde>& rows = kunden()) {
    make_kunden(app, rows);
    app.globals().dateiname = "KUNDEN.DBF";
}

}  // namespace karteo::test
