#include "errors/handlers.h"

#include <cmath>
#include <cstdio>

#include "errors/error_log_text.h"
#include "runtime/os/filesystem.h"
#include "runtime/value/cp437.h"
#include "tables/file_helpers.h"
#include "ui/status.h"
#include "app/enabling.h"
#include "app/engine.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

namespace {

std::string proc_of(App& app, const xb::Error& e) {
    if (!e.proc.empty()) return e.proc;
    std::string p = app.rt().proc_name(0);
    return p.empty() ? "<startup>" : p;
}

int line_of(App& app, const xb::Error& e) {
    if (!e.proc.empty()) return e.line;
    return app.rt().proc_name(0).empty() ? 0 : app.rt().proc_line(0);
}

std::string date_text(const xb::LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t.day % 100, t.month % 100, t.year % 10000);
    return buf;
}

std::string time_text(const xb::LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

// The five lines of _ERRORTEXT as the message box shows them.
std::vector<std::string> error_lines(App& app) {
    auto& g = app.globals();
    return {g._errortext[1], g._errortext[2], g._errortext[3], g._errortext[4], g._errortext[5]};
}

// Reopens the dialog's table as it was when the dialog opened.
void restore_snapshot(App& app) {
    auto& g = app.globals();
    const RecoverySnapshot& snap = g.recovery;
    if (g._relok || snap.table.empty()) return;
    auto& area = workspace(app).current();
    area.close();
    // The table lies where the program opened it (_DIR), which a directory
    // change may have made differ from the current directory.
    area.use(g._dir + snap.table, xb::UseMode::Exclusive);
    if (!snap.index.empty()) {
        open_index(app, snap.index);
        area.go_top();
    }
    area.set_filter(snap.filter);
}

// The error's message as the user sees it: a file named by its DOS path.
std::string shown_message(App& app, const xb::Error& e) {
    xb::Error shown = e;
    shown.context = filesystem(app).dos_context(e.context);
    return shown.full_message();
}

// Steps 1-11 of the expression, undefined-identifier, misc and db handlers.
[[noreturn]] void general_handler(App& app, const xb::Error& e, const std::string& log_name,
                                  const std::string& fourth, bool database) {
    auto& g = app.globals();
    auto& con = app.console();
    const int row = con.row(), col = con.col();
    const std::string proc = proc_of(app, e);
    const int line = line_of(app, e);
    // Console output goes to the screen again; the printer channel closes.
    reset_printer_channel(app);
    clear_message(app);
    if (database) {
        close_current_indexes(app);
        if (!g._relok) {
            g._indexon = false;
            set_switch_label(app, Switch::index, false);
            _aktdbfdat(app, g._fmenline, table_open(app) ? 1 : 0);
        }
    }
    const bool neu = g._errorart == ErrorKind::neu;
    if (neu) g._errortext[5] = error_detail_line(shown_message(app, e), proc, line);
    if (neu) {
        auto file = log_fehler(app, log_name, e, fourth);
        if (file && e.cls == xb::ErrorClass::Undefined) {
            auto& fs = filesystem(app);
            int h = fs.fopen(*file, 1);
            if (h >= 0) {
                fs.fseek(h, 0, 2);
                std::string name = e.alias.empty() ? e.name : e.alias + "->" + e.name;
                fs.fwrite(h, error_log_identifier_line(name));
                fs.fclose(h);
            }
        }
    } else if (!database) {
        try {
            restore_snapshot(app);
        } catch (const xb::Error&) {
            // The snapshot's table cannot be reopened: the dialog goes on
            // without it; its own checks then find no table.
        }
    }
    // The lines are filled only now: the drive test of the log asks through
    // the same message arrays and would leave its own question there.
    con.tone(800, 10);
    notice(app, error_lines(app));
    if (!neu && !g.recovery.screen.empty()) rest_scree(app, 0, 0, 24, 79, g.recovery.screen);
    con.set_pos(row, col);
    if (!neu && g.recovery.clear_filter) {
        auto& area = workspace(app).current();
        if (area.used()) area.set_filter("");
    }
    throw xb::Break{};
}

}  // namespace

void new_fehler(App& app) {
    auto& g = app.globals();
    for (int i = 1; i <= 4; ++i) g._errortext[i] = general_error_line(i, g._versi2);
    g._errorart = ErrorKind::neu;
}

double seconds_of_day(App& app) {
    const xb::LocalTime now = app.rt().local_time();
    return now.hour * 3600.0 + now.minute * 60.0 + now.second + now.hundredths / 100.0;
}

std::optional<std::string> log_fehler(App& app, const std::string& handler, const xb::Error& e,
                                      const std::string& fourth) {
    if (!drive_read(app)) return std::nullopt;
    auto& fs = filesystem(app);
    std::string name;
    xb::LocalTime when;
    for (;;) {
        // Date, time and name from one reading of the clock, as SECONDS(),
        // DATE() and TIME() report it.
        when = app.rt().local_time();
        const double t = when.hour * 3600.0 + when.minute * 60.0 + when.second + when.hundredths / 100.0;
        name = error_log_name(t);
        if (!fs.file_exists(name)) break;
        // Wait for the clock to reach the next second.
        double rest = std::floor(t) + 1.0 - t;
        app.console().clock().sleep(rest > 0 ? rest + 0.001 : 0.001);
    }
    const std::string text = error_log_text(date_text(when), time_text(when), handler,
                                            shown_message(app, e), proc_of(app, e), line_of(app, e),
                                            fourth);
    int h = fs.fcreate(name, 0);
    if (h < 0) return std::nullopt;
    const long written = fs.fwrite(h, text);
    const bool closed = fs.fclose(h);
    if (written != static_cast<long>(text.size()) || !closed) {
        // A log cut short (a full disk) says nothing true: it goes.
        fs.erase(name);
        return std::nullopt;
    }
    return name;
}

void report_error(App& app, const xb::Error& e) {
    auto& g = app.globals();
    auto& con = app.console();
    const int row = con.row(), col = con.col();
    const ErrorKind errorart = g._errorart;
    new_fehler(app);
    g._errortext[5] = error_detail_line(shown_message(app, e), proc_of(app, e), line_of(app, e));
    log_fehler(app, "DB_ERROR", e, "keine");
    con.tone(800, 10);
    notice(app, error_lines(app));
    g._errorart = errorart;
    con.set_pos(row, col);
}

void expr_error(App& app, const xb::Error& e) {
    general_handler(app, e, "EXPR_ERROR", e.operation, false);
}

void undef_erro(App& app, const xb::Error& e) { general_handler(app, e, "UNDEF_ERROR", "_1", false); }

void misc_error(App& app, const xb::Error& e) {
    general_handler(app, e, "MISC_ERROR", e.operation, false);
}

void db_error(App& app, const xb::Error& e) { general_handler(app, e, "DB_ERROR", "keine", true); }

bool print_erro(App& app, const xb::Error&) {
    auto& g = app.globals();
    auto& con = app.console();
    const int row = con.row(), col = con.col();
    g._errortext[1] = "Ein Druckerfehler ist im Moment aufgetreten!";
    g._errortext[2] = "Überprüfen Sie bitte Ihren Drucker und starten Sie"_cp;
    g._errortext[3] = "einen erneuten Versuch!";
    g._errortext[4] = "";
    g._errortext[5] = "";
    con.tone(800, 10);
    if (ask(app, error_lines(app), {" ^Ok ", " ^Abbruch "}).is('O')) return true;
    con.set_pos(row, col);
    throw xb::Break{};
}

bool handle_error(App& app, const xb::Error& e) {
    switch (e.cls) {
        case xb::ErrorClass::Expression: expr_error(app, e);
        case xb::ErrorClass::Undefined: undef_erro(app, e);
        case xb::ErrorClass::Misc: misc_error(app, e);
        case xb::ErrorClass::Database: db_error(app, e);
        case xb::ErrorClass::Printer: return print_erro(app, e);
    }
    throw xb::Break{};
}

void register_runtime_hooks(App& app) {
    auto& h = app.rt().error_handlers();
    h.set(xb::ErrorClass::Expression, [&app](const xb::Error& e) -> bool { expr_error(app, e); });
    h.set(xb::ErrorClass::Undefined, [&app](const xb::Error& e) -> bool { undef_erro(app, e); });
    h.set(xb::ErrorClass::Misc, [&app](const xb::Error& e) -> bool { misc_error(app, e); });
    h.set(xb::ErrorClass::Database, [&app](const xb::Error& e) -> bool { db_error(app, e); });
    h.set(xb::ErrorClass::Printer, [&app](const xb::Error& e) { return print_erro(app, e); });
    register_frame_functions(app, app.rt().functions());
}

}  // namespace karteo
