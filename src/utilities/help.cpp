#include "utilities/help.h"

#include "runtime/forms/memoedit.h"
#include "runtime/os/file.h"
#include "runtime/value/cp437.h"
#include "tables/file_helpers.h"
#include "app/key_names.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "ui/layout.h"
#include "ui/message_box.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/window.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

namespace {


std::string fit(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

void report(App& app, const std::string& line1, const std::string& line2 = "") {
    app.console().tone(100, 1);
    notice(app, {line1, line2});
}

// True when the help index just opened holds every record of the table:
// its walk in key order (which checks each page and the order of its keys)
// meets as many records as the table's own order. Records added to the
// table by another program leave an index short of them.
bool index_matches_table(xb::WorkArea& area) {
    auto count = [&area] {
        long n = 0;
        for (area.go_top(); !area.eof(); area.skip(1)) ++n;
        return n;
    };
    area.set_order(0);
    const long records = count();
    area.set_order(1);
    return count() == records;
}

// Opens the help index; a missing, damaged or stale one is built anew.
void open_help_index(App& app, xb::WorkArea& area, const std::string& name) {
    if (filesystem(app).file_exists(name)) {
        try {
            open_index(app, name);
            if (index_matches_table(area)) {
                area.go_top();
                return;
            }
        } catch (const xb::Error&) {
            // A damaged index is no help: it is made again below.
        }
        close_current_indexes(app);
    }
    index_on(app, "_lookit", name);
}

// The help directory given on the command line, when it does not exist.
bool help_dir_missing(App& app) {
    const std::string& dir = app.globals()._wohelp;
    if (dir.empty()) return false;
    auto& fs = filesystem(app);
    return !xb::host_is_dir(fs.to_host(dir));
}

int number_field(xb::WorkArea& area, const char* name) {
    xb::Value v = area.get(std::string_view(name));
    return v.type() == xb::Type::N ? static_cast<int>(v.number_value()) : 0;
}

}  // namespace

std::string help_key(const std::string& proc, const std::string& var, const std::string& proz) {
    std::string key = proc.substr(0, 10) + var.substr(0, 15) + fit(proz, 10);
    return fit(xb::cp437_upper_text(key), 40);
}

void help(App& app, const std::string& proc, int /*line*/, const std::string& var) {
    xb::Proc guard(app.rt(), "HELP");
    auto& con = app.console();
    auto& g = app.globals();
    auto& ws = workspace(app);
    auto& fs = filesystem(app);

    // 1. Everything HELP must give back.
    const int row = con.row(), col = con.col();
    const int area_before = ws.current_number();
    const bool cursor = native::setcursor(app);
    native::setcursor(app, false);
    const std::string keys = native::savekey(app);
    native::clearkey(app);
    const std::string colour = con.color();
    const std::string key = help_key(proc, var, g._proz_);

    auto restore = [&] {
        con.set_color(colour);
        native::restkey(app, keys);
        native::setcursor(app, cursor);
        ws.select(area_before);
        con.set_pos(row, col);
    };

    try {
        // A help directory that is not there can hold no table, nor get one.
        if (help_dir_missing(app)) {
            report(app, "Die Hilfe-Datei kann in " + g._wohelp,
                   "weder gefunden noch angelegt werden!");
            restore();
            return;
        }
        // 2. No table: say so and create an empty one.
        if (!fs.file_exists(g._wohelp + "Help.dbf") || !fs.file_exists(g._wohelp + "Help.dbt")) {
            report(app, "Die Hilfe-Datei konnte nicht gefunden werden!",
                   "Bitte den Fehler selbst eruieren!");
            dohelp(app);
            restore();
            return;
        }

        // 3. Open it with its index (rebuilt when missing).
        ws.select(0);
        auto& area = ws.current();
        const int help_area = ws.current_number();
        struct CloseArea {
            xb::Workspace& ws;
            int n;
            ~CloseArea() { ws.area(n).close(); }
        } close_help{ws, help_area};
        // Through USENET: a help table another program holds is retried and
        // asked about like every other table.
        usenet(app, g._wohelp + "help.dbf", true);
        open_help_index(app, area, g._wohelp + "help.ntx");

        // 4.-6. Look the key up and show the text.
        if (area.seek(xb::Value::chr(key))) {
            con.clear_typeahead();
            const int mpos1 = g._mpos[1], mpos2 = g._mpos[2];
            const int top = number_field(area, "_TOP"), left = number_field(area, "_LEFT");
            const int bottom = number_field(area, "_BOTTOM"), right = number_field(area, "_RIGHT");
            const std::string text = area.get(std::string_view("_HELPSCR")).text();
            const std::string saved = fenster(app, top, left, bottom, right, g._fhilfe, g._rtyp[1], true);
            {
                const std::string before = con.color();
                con.set_color(g._fhilfe);
                con.say(top, left + static_cast<int>((right - left) / 2.0 - 4), "► HILFE ◄"_cp);
                con.set_color(before);
            }
            // A click on the window's corner acts as Esc.
            bind_mouse_key(app, MouseHandler::Proz);
            con.set_color(g._fhilfe);
            xb::memoedit(app.rt(), text, top + 1, left + 2, bottom - 2, right - 3, false);
            unbind_mouse_key(app);
            g._mpos[1] = mpos1;
            g._mpos[2] = mpos2;
            rest_scree(app, top, left, bottom, right, saved);
        } else {
            report(app, "Dazu ist im Moment keine Online-Hilfe verfügbar!"_cp);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void dohelp(App& app) {
    xb::Proc proc(app.rt(), "DOHELP");
    auto& g = app.globals();
    auto& ws = workspace(app);
    const int area_before = ws.current_number();
    // A free area: the tables the user has open stay untouched.
    ws.select(0);
    struct BackToArea {
        xb::Workspace& ws;
        int n;
        ~BackToArea() { ws.select(n); }
    } back{ws, area_before};

    // The structure table, through the same helpers as every other table,
    // so that a write-protected drive or a held file is asked about.
    // Named unlike the tables the user has open (one may be TEMP.DBF).
    const std::string structure = g._dir + scratch_table_for(app, "temp.dbf", {}, false);
    // However DOHELP ends, the structure table does not stay behind.
    struct DropStructure {
        xb::FileSystem& fs;
        const std::string& name;
        ~DropStructure() { fs.erase(name); }
    } drop{filesystem(app), structure};
    create_(app, structure, "");
    usenet(app, structure, false);
    struct Row {
        const char* name;
        const char* type;
        int len;
    };
    const Row rows[] = {{"_LOOKIT", "C", 40}, {"_TOP", "N", 2},    {"_LEFT", "N", 2},
                        {"_BOTTOM", "N", 2},  {"_RIGHT", "N", 2}, {"_HELPSCR", "M", 10}};
    for (const auto& r : rows) {
        appendnet(app);
        auto& area = ws.current();
        area.put(std::string_view("FIELD_NAME"), xb::Value::chr(r.name));
        area.put(std::string_view("FIELD_TYPE"), xb::Value::chr(r.type));
        area.put(std::string_view("FIELD_LEN"), xb::Value::number(r.len, 3, 0));
        area.put(std::string_view("FIELD_DEC"), xb::Value::number(0, 3, 0));
    }
    ws.current().close();

    // The help table replaces a file of that name; then its index.
    create_(app, g._wohelp + "help.dbf", structure);
    del(app, structure);
    usenet(app, g._wohelp + "help.dbf", true);
    index_on(app, "_lookit", g._wohelp + "help.ntx");
    ws.current().close();
}

}  // namespace karteo
