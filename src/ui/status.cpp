/*
 * Writes the directory line, the table status line and the function-key bar. The status text is
 * built apart from its drawing, so status_text can be called without changing anything. The key
 * bar lives in g._fktkeys; fktzeile changes the slots and repaints row 24 from them, with showfkt
 * drawing each entry. The drawing functions here that set a colour put the previous one back.
 */
#include "ui/status.h"

#include <vector>

#include "runtime/forms/read.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "ui/layout.h"
#include "ui/menu.h"
#include "ui/native/drives.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {
}  // namespace

void _aktdirect(App& app, const std::string& colour, int row) {
    auto& fs = filesystem(app);
    std::string text = "Aktuelles Verzeichnis: " + native::drivename(fs) + ":\\" + fs.curdir();
    textzeile(app, text, row, "L", colour);
}

std::string status_text(App& app, int kind) {
    auto& g = app.globals();
    const std::string open = "►"_cp, close = "◄"_cp;
    if (kind == 0) return open + "Keine Tabelle geöffnet"_cp + close;
    std::string text;
    if (g._relok)
        text = "Relation: Eltern " + xb::cp437_upper_text(g.dateiname) + "; Schlüssel '"_cp + xb::cp437_upper_text(g._relfeld) + "'";
    else
        text = "Aktuelle Tabelle: " + xb::cp437_upper_text(g.dateiname);
    // A pending notice takes the place of the sort, filter and index state; the two are not shown
    // together.
    if (!g._cpnotice.empty()) return open + text + " - " + g._cpnotice + close;
    return open + text + status_suffix(g._sorton, g._filteron, g._indexon) + close;
}

void _aktdbfdat(App& app, const std::string& colour, int kind) {
    auto& con = app.console();
    auto& g = app.globals();
    const std::string before = con.color();
    // The second character of the frame string serves as the line; a shorter string gives blanks.
    char line = g._mrahmen.size() >= 2 ? g._mrahmen[1] : ' ';
    con.set_color(g._fmenline);
    // The full row is redrawn first, so a shorter text leaves nothing of a longer one behind.
    con.say(g._zmessage + 1, 0, std::string(80, line));
    con.set_color(colour);
    center(app, g._zmessage + 1, status_text(app, kind));
    // The text for kind 0 leaves the notice out, so it is kept then and waits for the next call
    // with kind 1.
    if (kind == 1) g._cpnotice.clear();  // said once
    con.set_color(before);
}

void showfkt(App& app, int row, int col, const std::string& colour1, const std::string& colour2,
             const std::string& text) {
    auto& con = app.console();
    const std::string before = con.color();
    // Without a "~" the whole text counts as key and rest stays empty. "Esc~Ende" at column 2 puts
    // "Esc" at 2 and "Ende" at 5.
    auto p = text.find('~');
    std::string key = p == std::string::npos ? text : text.substr(0, p);
    std::string rest = p == std::string::npos ? "" : text.substr(p + 1);
    con.set_color(colour1);
    con.say(row, col, key);
    con.set_color(colour2);
    con.say(row, col + static_cast<int>(key.size()), rest);
    con.set_color(before);
}

void fktzeile(App& app, int nr, const std::string& text) {
    auto& g = app.globals();
    auto entries = [&]() {
        std::vector<std::string> e;
        for (int i = 1; i <= 8 && g._fktkeys[i] != "^"; ++i) e.push_back(g._fktkeys[i]);
        return e;
    };
    auto append = [&](const std::string& t) {
        auto e = entries();
        if (e.size() >= 8) return;  // the bar is full: nothing to overwrite
        // The column comes from the entries before the new one is stored, so it is the place
        // behind the last of them.
        int x = fktzeile_column(e);
        g._fktkeys[static_cast<int>(e.size()) + 1] = t;
        showfkt(app, 24, x, g._fhletter, g._fmenue, t);
    };
    if (nr == 0) {
        append(text);
        return;
    }
    if (nr >= 1 && nr <= 8) {
        // Later entries move down one slot to keep the bar free of gaps, since entries() stops at
        // the first "^". Removing 3 moves slots 4 to 8 into 3 to 7 and frees slot 8.
        for (int i = nr; i < 8; ++i) g._fktkeys[i] = g._fktkeys[i + 1];
        g._fktkeys[8] = "^";
    }
    auto& con = app.console();
    const std::string before = con.color();
    con.set_color(g._fmenue);
    con.say(24, 0, std::string(80, ' '));
    con.set_color(before);
    int x = 2;
    for (const auto& e : entries()) {
        showfkt(app, 24, x, g._fhletter, g._fmenue, e);
        // The size includes the "~", which takes no cell, so adding 4 leaves five blanks:
        // "F1~Hilfe" at column 2 fills columns 2 to 8, and the next entry starts at 14.
        x += static_cast<int>(e.size()) + 4;
    }
    if (!text.empty()) append(text);
}

void escdruck(App& app) {
    xb::clear_gets(app.rt());
}

}  // namespace karteo
