#include "tables/file_helpers.h"

#include "app/engine.h"
#include "ui/message_box.h"

namespace karteo {

namespace {
bool probe_writable(App& app) {
    auto& fs = filesystem(app);
    const std::string probe = "_$._$";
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
    auto& g = app.globals();
    const std::string colour = con.color();
    for (;;) {
        if (probe_writable(app)) {
            con.set_color(colour);
            return true;
        }
        con.tone(800, 3);
        clear_message(app);
        g._mtext[1] = "Schreibfehler!!!";
        g._mtext[2] = "Auf das aktuelle Laufwerk kann nicht geschrieben werden!";
        g._mtext[3] = "Soll es trotzdem nochmals versucht werden?";
        g._mbutton[1] = "^Ja";
        g._mbutton[2] = "^Nein";
        if (meldung(app) != "J") {
            con.set_color(colour);
            return false;
        }
    }
}

bool del(App& app, const std::string& dos_name) {
    xb::Proc proc(app.rt(), "DEL");
    if (!drive_read(app)) return false;
    filesystem(app).erase(dos_name);
    return true;
}

}  // namespace karteo
