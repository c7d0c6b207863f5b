#include "tables/delete_files.h"

#include "runtime/db/workspace.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "tables/file_helpers.h"
#include "app/engine.h"
#include "tables/file_actions_rules.h"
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
    clear_message(app);
    if (is_open_table_file(name, workspace(app).current().alias())) {
        app.console().tone(800, 2);
        g._mtext[1] = "Sie können die angewählte Datei nicht löschen, da"_cp;
        g._mtext[2] = "sie gerade aktiv ist. Wählen Sie vorher den"_cp;
        g._mtext[3] = "Menüpunkt 'Datei-Schließen' aus, und erst danach"_cp;
        g._mtext[4] = "den eben ausgewählten Untermenüpunkt!"_cp;
        g._mbutton[1] = " ^Ok ";
        meldung(app);
        return;
    }
    const bool present = filesystem(app).file_exists(g._dir + name);
    if (!del(app, g._dir + name) || !present) return;
    app.console().tone(100, 1);
    clear_message(app);
    g._mtext[1] = "Die gewünschte Datei "_cp + name + " wurde";
    g._mtext[2] = "erfolgreich gelöscht!"_cp;
    g._mbutton[1] = " ^Ok ";
    meldung(app);
}

}  // namespace karteo
