/*
 * Runs the file chooser and the general list picker on xb::achoice. In both, a callback collects
 * the last key or click, lets the pure functions of pickers_logic decide, and then applies the
 * answer: it stores a clicked item in the local neupos, queues keys and returns the code to the
 * list. A click ends the list with result 0, so each picker looks at neupos afterwards. dirsmall
 * also changes the screen, the colour and the selected work area, and a local guard object puts
 * them back on the way out.
 */
#include "ui/pickers.h"
#include "runtime/console/keys.h"
#include "runtime/value/text.h"

#include <algorithm>

#include "runtime/db/workspace.h"
#include "runtime/forms/achoice.h"
#include "runtime/os/filesystem.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "ui/message_box.h"
#include "ui/native/native.h"
#include "ui/pickers_logic.h"
#include "ui/window.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Reads the last key and, for the mouse key, the click (showing the pointer
// first: the mouse layer answers only while it is shown).
CallbackKey last_input(App& app) {
    CallbackKey in;
    in.key = app.console().last_key();
    if (in.key == xb::key::mouse) {
        native::mouseon(app);
        in.left_button = native::meventbut(app, 1);
        in.click_row = native::meventrow(app);
        in.click_col = native::meventcol(app);
    }
    return in;
}

void put_keys(App& app, const std::vector<int>& keys) {
    // An answer without keys must leave the type-ahead alone, because queueing replaces what is in
    // it and typed keys would be lost.
    if (keys.empty()) return;
    std::string bytes;
    // One byte goes out per key, so only the low eight bits of a code survive.
    for (int k : keys) bytes += static_cast<char>(static_cast<unsigned char>(k));
    app.console().keyboard(bytes);
}

// The names ADIR lists for the mask, sorted, without the open table (and
// the relation's second table) on a "*.DBF" list.
std::vector<std::string> chooser_names(App& app, const std::string& mask) {
    auto& g = app.globals();
    std::vector<std::string> names;
    for (const xb::DirEntry& e : filesystem(app).adir(g._dir + mask)) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    if (is_dbf_mask(mask)) {
        std::string open = xb::upper(workspace(app).current().dbf());
        // The comparison below is exact, so both names are brought to the form in which ADIR lists
        // them, upper case with extension: an open table "kunden" hides "KUNDEN.DBF", and a
        // relation "adr" or "adr.dbf" hides "ADR.DBF".
        std::vector<std::string> hidden;
        if (!open.empty()) hidden.push_back(open + ".DBF");
        if (g._relok && !g._datrel.empty()) {
            std::string rel = xb::upper(g._datrel);
            if (rel.find('.') == std::string::npos) rel += ".DBF";
            hidden.push_back(rel);
        }
        std::erase_if(names, [&](const std::string& n) {
            return std::find(hidden.begin(), hidden.end(), n) != hidden.end();
        });
    }
    return names;
}

}  // namespace

std::string dirsmall(App& app, const ChooserHooks& hooks, const std::string& mask, int top,
                     int left, int height, const std::string& boxcolour,
                     const std::string& listcolour_arg) {
    xb::Proc p(app.rt(), "DIRSMALL");
    auto& g = app.globals();
    auto& con = app.console();
    const std::string listcolour = listcolour_arg.empty() ? "W/N,N/W" : listcolour_arg;
    const ChooserGeometry geo{top, left, height};
    const bool dbf_list = is_dbf_mask(mask);

    std::string old_colour = con.color();
    // This runs before the directory is read, so that a work file left in _DIR does not turn up
    // among the names.
    if (hooks.erase) hooks.erase(app, g._dir + "_temp1.dbf");

    std::vector<std::string> names = chooser_names(app, mask);
    // Nothing has been drawn, recoloured or selected yet, so this exit needs no restoring. Past
    // this point names has at least one entry.
    if (names.empty()) {
        notice(app,
               {"Im aktuellen Verzeichnis befindet sich keine",
                dbf_list ? "dBase-kompatible Tabelle"
                         : "Datei die der Maske '" + xb::upper(mask) + "' entspricht!"},
               "^Ok");
        return "";
    }

    // The image must be taken before the box is drawn, and old_colour before the first set_color,
    // since both are what the guard below puts back.
    std::string chooser_image = save_scree(app, top, left, geo.saved_bottom(), geo.saved_right());
    con.set_color(boxcolour);
    native::mouseoff(app);
    schatten(app, top, left, geo.box_bottom(), geo.box_right(), boxcolour, g._rtyp[1]);
    con.say(geo.mask_row(), geo.mask_col(), "[" + mask + "]");
    con.say(geo.close_row(), geo.close_col(), "\xFE");
    con.say(geo.up_marker_row(), geo.marker_col(), "\x1E");
    con.say(geo.down_marker_row(), geo.marker_col(), "\x1F");
    native::mouseon(app);

    con.set_color(listcolour);
    std::string preview_image;
    // This image is taken after the box is drawn, so it holds the box's right edge where the two
    // rectangles overlap. The order of the restores in Restore depends on that.
    if (dbf_list) {
        preview_image = save_scree(app, geo.preview_row(), geo.preview_col(), geo.preview_saved_bottom(),
                                   geo.preview_saved_right());
        con.keyboard(std::string{static_cast<char>(xb::key::down), static_cast<char>(xb::key::up)});
    }

    xb::Workspace& ws = workspace(app);
    int remembered_area = ws.current_number();
    // Selecting 0 picks an unused work area, so a table the preview hook opens in the selected
    // area does not displace the caller's. The number is kept because the guard must close this
    // very area, whichever one is selected by then.
    ws.select(0);
    int scratch_area = ws.current_number();

    int neupos = 0;
    native::setmrc(app, top, left + 2);
    auto callback = [&](int mode, int item, int row) {
        // Only mode 3 reports a key. In the other modes the answer is computed from an empty
        // CallbackKey, so an old key or click cannot be acted on twice.
        CallbackKey in = mode == 3 ? last_input(app) : CallbackKey{};
        CallbackAnswer a = achoice_answer(geo, dbf_list, mode, item, row, static_cast<int>(names.size()), in);
        // The list may report an item outside 1 to names.size(), which must not be used as an
        // index. The clean background goes back first, so that nothing of the previous preview
        // shows beside a smaller one.
        if (a.preview && item >= 1 && item <= static_cast<int>(names.size())) {
            rest_scree(app, geo.preview_row(), geo.preview_col(), geo.preview_saved_bottom(),
                       geo.preview_saved_right(), preview_image);
            if (hooks.preview)
                hooks.preview(app, g._dir + names[static_cast<std::size_t>(item - 1)],
                              geo.preview_row(), geo.preview_col());
        }
        if (a.set_neupos) neupos = a.neupos;
        put_keys(app, a.keys);
        return a.code;
    };

    // The scratch area is closed and the screen restored however the list
    // ends: a declined lock question or a damaged file unwinds through here.
    struct Restore {
        // The members are references to locals of dirsmall. This is sound because the guard is
        // declared after them and therefore destroyed before them; keep it below them.
        App& app;
        const ChooserGeometry& geo;
        bool dbf_list;
        const std::string& preview_image;
        const std::string& chooser_image;
        const std::string& old_colour;
        int scratch_area, remembered_area;
        ~Restore() {
            xb::Workspace& ws = workspace(app);
            native::mouseoff(app);
            // The preview goes back before the chooser, because the rectangles share two columns.
            // With left = 10 the saved chooser reaches column 26 and the preview starts at 25; in
            // the reverse order the box's edge would stay on screen there.
            if (dbf_list)
                rest_scree(app, geo.preview_row(), geo.preview_col(), geo.preview_saved_bottom(),
                           geo.preview_saved_right(), preview_image);
            rest_scree(app, geo.top, geo.left, geo.saved_bottom(), geo.saved_right(), chooser_image);
            app.console().set_color(old_colour);
            // The scratch area is closed by number before the caller's area is selected again, so
            // the caller's table stays open and current.
            ws.area(scratch_area).close();
            ws.select(remembered_area);
            native::mouseon(app);
        }
    } restore{app, geo, dbf_list, preview_image, chooser_image, old_colour, scratch_area, remembered_area};

    int choice = xb::achoice(app.rt(), geo.list_top(), geo.list_left(), geo.list_bottom(), geo.list_right(),
                             names, {}, callback);
    // A click on item 4 gives result 0 and neupos 4, so names[3] is returned. A click on the close
    // box leaves neupos at 0, and the range check below turns that into "".
    if (con.last_key() == xb::key::mouse && neupos > 0) choice = neupos;
    if (choice < 1 || choice > static_cast<int>(names.size())) return "";
    return names[static_cast<std::size_t>(choice - 1)];
}

int pick_list(App& app, int top, int left, int bottom, int right, const std::vector<std::string>& items,
              const std::vector<bool>& selectable, int first, int window_row) {
    auto& g = app.globals();
    int neupos = 0;
    // These are copies because drawing another window overwrites _MPOS[1] and _MPOS[2]. The click
    // tests must keep to the window this list stands in.
    const int m1 = g._mpos[1], m2 = g._mpos[2], m3 = g._mpos[3];
    // _FILTCHOIC is the list's callback, not the procedure that waits: the
    // list's own caller names the wait (the help keys of the lists).
    // Mode 4 comes once before the list reads a key, then after each key:
    // the first call must not see the key that opened the list.
    bool key_read = false;
    auto callback = [&](int mode, int item, int row) {
        xb::Proc p(app.rt(), "_FILTCHOIC");
        CallbackKey in = mode == 3 || (mode == 4 && key_read) ? last_input(app) : CallbackKey{};
        // Set only after in has been chosen, so the first mode 4 call sees key 0 and lets the list
        // go on, while later ones see the real key.
        if (mode == 4) key_read = true;
        CallbackAnswer a = filtchoice_answer(m1, m2, m3, mode, item, row, static_cast<int>(items.size()),
                                             selectable, in);
        if (a.set_neupos) neupos = a.neupos;
        put_keys(app, a.keys);
        return a.code;
    };
    int choice = xb::achoice(app.rt(), top, left, bottom, right, items, selectable, callback, first, window_row);
    // Esc and the close box set neupos to 0, so a cancelled list stays at 0 and only a clicked
    // item replaces the result.
    if (choice == 0 && neupos > 0) choice = neupos;
    return choice;
}

void _nix(App&) {}

}  // namespace karteo
