/*
 * Forwards table, index, file and printer requests to the runtime held by App, mostly for the
 * current work area. It also keeps the list of scratch files in the globals: names are noted when
 * made, forgotten when erased elsewhere, and the remainder is deleted at shut-down.
 */
#include "app/engine.h"

#include "runtime/db/ntx_index.h"

namespace karteo {

xb::FileSystem& filesystem(App& app) { return app.rt().fs(); }
xb::Workspace& workspace(App& app) { return app.rt().db(); }

bool table_open(App& app) { return !workspace(app).current().dbf().empty(); }

void close_databases(App& app) { workspace(app).close_all(); }

void close_current_indexes(App& app) {
    auto& area = workspace(app).current();
    if (area.used()) area.close_orders();
}

void open_index(App& app, const std::string& dos_name) {
    auto& ws = workspace(app);
    xb::set_index(ws, ws.current_number(), {dos_name});
}

void index_on(App& app, const std::string& key, const std::string& dos_name) {
    auto& ws = workspace(app);
    xb::index_on(ws, ws.current_number(), key, dos_name);
}

void write_through(App& app) {
    auto& area = workspace(app).current();
    // An area without a table, or one opened shared, is left alone.
    if (area.used() && !area.shared()) area.flush();
}

void reset_printer_channel(App& app) {
    app.rt().printer().set_printer_to("");
    app.rt().printer().set_device(false);
}

}  // namespace karteo

namespace karteo {

void note_scratch_file(App& app, const std::string& dos_name) {
    auto& files = app.globals().scratch_files;
    // A name already noted is not added again, so each file is erased once.
    for (const auto& f : files)
        if (f == dos_name) return;
    files.push_back(dos_name);
}

void forget_scratch_file(App& app, const std::string& dos_name) { std::erase(app.globals().scratch_files, dos_name); }

void discard_scratch_files(App& app) {
    auto& g = app.globals();
    auto& fs = filesystem(app);
    // Tables close first, so no work area still holds a file being erased.
    close_databases(app);
    for (const auto& f : g.scratch_files) fs.erase(f);
    // Emptying the list makes a second call erase nothing.
    g.scratch_files.clear();
}

}  // namespace karteo
