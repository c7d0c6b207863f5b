/*
 * Guards erasing with a write test and collects the names a scratch table has to avoid. del goes
 * through drive_read, which repeats probe_writable for as long as the user wants to retry.
 * scratch_table_for gathers the open tables and the directory listing and leaves the choice of
 * name to scratch_table_name.
 */
#include "tables/file_helpers.h"

#include "app/engine.h"
#include "runtime/db/workspace.h"
#include "tables/scratch_names.h"
#include "ui/message_box.h"
#include "ui/dialog.h"

namespace karteo {

namespace {
bool probe_writable(App& app) {
    auto& fs = filesystem(app);
    const std::string probe = "_$._$";
    // An existing file of this name may be the user's, so it is opened for reading and writing and
    // closed again without a change.
    if (fs.file_exists(probe)) {
        int h = fs.fopen(probe, 2);
        if (h < 0) return false;
        fs.fclose(h);
        return true;
    }
    int h = fs.fcreate(probe, 0);
    if (h < 0) return false;
    fs.fclose(h);
    fs.erase(probe);
    return true;
}
}  // namespace

bool drive_read(App& app) {
    xb::Proc proc(app.rt(), "DRIVE_READ");
    auto& con = app.console();
    const std::string colour = con.color();
    for (;;) {
        if (probe_writable(app)) {
            con.set_color(colour);
            return true;
        }
        con.tone(800, 3);
        const Answer again = ask(app,
                                 {"Schreibfehler!!!",
                                  "Auf das aktuelle Laufwerk kann nicht geschrieben werden!",
                                  "Soll es trotzdem nochmals versucht werden?"},
                                 {"^Ja", "^Nein"});
        // Any answer other than "J" gives up. Both ways out restore the colour found on entry.
        if (!again.is('J')) {
            con.set_color(colour);
            return false;
        }
    }
}

bool del(App& app, const std::string& dos_name) {
    xb::Proc proc(app.rt(), "DEL");
    if (!drive_read(app)) return false;
    filesystem(app).erase(dos_name);
    // True says that the write test passed, not that a file was erased; a caller that needs to
    // know must check for the file beforehand.
    return true;
}

std::vector<std::string> open_table_names(App& app) {
    std::vector<std::string> names;
    xb::Workspace& ws = workspace(app);
    for (int i = 1; i <= xb::Workspace::kAreas; ++i)
        if (ws.area(i).used()) names.push_back(filesystem(app).to_dos(ws.area(i).host_path()));
    return names;
}

std::vector<std::string> directory_files(App& app) {
    std::vector<std::string> names;
    for (const xb::DirEntry& e : filesystem(app).adir(app.globals()._dir + "*.*")) names.push_back(e.name);
    return names;
}

// involved is taken by value, so adding the open tables leaves the caller's list unchanged.
std::string scratch_table_for(App& app, std::string_view wanted, std::vector<std::string> involved, bool memo) {
    for (auto& n : open_table_names(app)) involved.push_back(std::move(n));
    // The work files an earlier run left are gone since the start-up: a
    // file of the name is a table of the user's.
    return scratch_table_name(wanted, involved, memo, directory_files(app));
}

}  // namespace karteo
