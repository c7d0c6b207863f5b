/*
 * Leads the user from a mask to a picked file and erases it, stopping without a message when
 * either dialog returns an empty string. _proz_ is set to a new step name before each stage.
 */
#include "tables/delete_files.h"

#include "runtime/db/workspace.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "tables/file_helpers.h"
#include "app/engine.h"
#include "tables/file_actions_rules.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "tables/file_chooser.h"
#include "ui/pickers.h"

namespace karteo {

using namespace xb::literals;

void proz1_5(App& app, MenuContext&, const AskMask& masknam) {
    xb::Proc p(app.rt(), "PROZ1_5");
    auto& g = app.globals();
    g._proz_ = "P1_4A";
    const std::string mask = masknam(app, g._fnwin, 5, 13, "*.DBF");
    if (mask.empty()) return;
    g._proz_ = "P1_4B";
    const std::string name = dirsmall(app, mask, 5, 13, 6, g._fnwin, g._fnwin);
    if (name.empty()) return;
    g._proz_ = "P1_4C";
    // The comparison uses the alias of the current work area; with no table open the alias is
    // empty and nothing is refused here.
    if (is_open_table_file(name, workspace(app).current().alias())) {
        app.console().tone(800, 2);
        notice(app, {"Sie können die angewählte Datei nicht löschen, da"_cp,
                     "sie gerade aktiv ist. Wählen Sie vorher den"_cp,
                     "Menüpunkt 'Datei-Schließen' aus, und erst danach"_cp,
                     "den eben ausgewählten Untermenüpunkt!"_cp});
        return;
    }
    // Looked up before the erase, because del also returns true for a file that was not there.
    // Without it the success notice would appear for a file already gone.
    const bool present = filesystem(app).file_exists(g._dir + name);
    if (!del(app, g._dir + name) || !present) return;
    app.console().tone(100, 1);
    notice(app, {"Die gewünschte Datei "_cp + name + " wurde", "erfolgreich gelöscht!"_cp});
}

}  // namespace karteo
