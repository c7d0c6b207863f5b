/*
 * Draws the fields of a table in two forms and runs the directory entry dialog. _lookstru opens a
 * file itself, copies what it needs, closes it and then draws a still picture, while struview
 * reads the table already open and stays in a list until the user leaves it. Events the list does
 * not handle go through a callback, which can answer with keystrokes for the list. In changedir
 * the work is done by the validation of its field, and the code around it sets up and clears the
 * dialog.
 */
#include "tables/structure_view.h"

#include "app/relation.h"
#include "runtime/console/keys.h"

#include <vector>

#include "runtime/db/workspace.h"
#include "runtime/forms/achoice.h"
#include "runtime/forms/read.h"
#include "runtime/os/filesystem.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/structure_text.h"
#include "tables/table_helpers.h"
#include "tables/validation.h"
#include "ui/mouse_handlers.h"
#include "ui/native/drives.h"
#include "ui/native/native.h"
#include "ui/pickers_logic.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

void _lookstru(App& app, const std::string& file, int row, int col) {
    xb::Proc p(app.rt(), "_LOOKSTRU");
    xb::Workspace& ws = workspace(app);
    usenet(app, file, true);
    xb::WorkArea& area = ws.current();
    long records = static_cast<long>(area.lastrec());
    std::vector<FieldDesc> fields;
    // Fields and record count are copied out before the close, so the drawing below needs no open
    // table.
    for (const xb::FieldInfo& f : area.structure()) fields.push_back({f.name, f.type, f.length, f.decimals});
    area.close();

    int n = preview_field_rows(fields.size());
    auto& con = app.console();
    const std::string& frames = app.globals()._rtypd[1];
    // The area given to att is the box shifted by one row and one column. The boxes drawn next
    // cover all but a strip at the right and bottom, so this call has to come first.
    native::att(app, row + 1, col + 1, row + 4 + n, col + 27, 8);
    // The two boxes share the line row + 2, and the lower one, drawn second, decides how it looks.
    // The first nine characters of the string frame the upper box and the rest the lower; a string
    // of nine or fewer serves both.
    con.box(row, col, row + 2, col + 26, frames.substr(0, 9));
    con.box(row + 2, col, row + 3 + n, col + 26, frames.size() > 9 ? frames.substr(9) : frames);
    for (const PreviewText& t : preview_texts(fields, records)) con.say(row + t.row, col + t.col, t.text);
}

void struview(App& app, int row, int col, const std::string& colour) {
    xb::Proc p(app.rt(), "STRUVIEW");
    auto& g = app.globals();
    auto& con = app.console();
    // Under a relation the list is the combined field list, 9 columns wider.
    const int z = row, sp = col, w = g._relok ? 9 : 0;
    std::string old_colour = con.color();
    xb::WorkArea& area = workspace(app).current();
    area.go_top();
    std::vector<std::string> lines;
    for (const RelField& f : field_list(app))
        lines.push_back(structure_line({xb::cp437_upper_text(f.name), f.type, f.length, f.decimals}, g._relok ? 19 : 10));

    // The saved area reaches one row and one column past the box because att changes that strip
    // too. rest_scree below must get the same corners.
    std::string image = save_scree(app, z, sp, z + 11, sp + 35 + w);
    native::mouseoff(app);
    native::att(app, z + 1, sp + 1, z + 11, sp + 35 + w, 8);
    con.set_color(colour);
    const std::string& frames = g._rtypd[1];
    con.box(z, sp, z + 3, sp + 34 + w, frames.substr(0, 9));
    con.box(z + 3, sp, z + 10, sp + 34 + w, frames.size() > 9 ? frames.substr(9) : frames);
    con.say(z + 1, sp + 2, "Struktur von " + g.dateiname);
    // The table's code page in the top of the frame, right.
    const std::string code_page = " " + xb::code_page_name(area.code_page()) + " ";
    // Right-aligned: a padded name of 7 characters runs from sp + 26 to sp + 32 when w is 0, clear
    // of the corner at sp + 34.
    con.say(z, sp + 33 + w - static_cast<int>(code_page.size()), code_page);
    con.say(z + 2, sp + 2, g._relok ? "Feldname               Typ   Länge  Dez"_cp : "Feldname      Typ   Länge  Dez"_cp);
    con.say(z, sp, "\xFE");
    // _mpos keeps the places of the marks drawn here, the square at (z, sp) and the upper arrow on
    // row z + 8. Move the marks and these values together.
    g._mpos[1] = z;
    g._mpos[2] = sp;
    g._mpos[3] = z + 8;
    con.say(z + 8, sp, "\x1E");
    con.say(z + 9, sp, "\x1F");
    // Keys typed before the list opened would otherwise steer it.
    con.clear_typeahead();
    native::mouseon(app);

    auto callback = [&](int mode, int, int) {
        CallbackKey in;
        // Mode 3 is achoice's report of a key it does not handle itself, so only then is the last
        // key looked at. Click data is fetched for the mouse key alone.
        if (mode == 3) {
            in.key = con.last_key();
            if (in.key == xb::key::mouse) {
                native::mouseon(app);
                in.left_button = native::meventbut(app, 1);
                in.click_row = native::meventrow(app);
                in.click_col = native::meventcol(app);
            }
        }
        CallbackAnswer a = viewchoice_answer(z, sp, mode, in);
        if (!a.keys.empty()) {
            std::string bytes;
            for (int k : a.keys) bytes += static_cast<char>(k);
            con.keyboard(bytes);
        }
        return a.code;
    };
    // The list is 31 columns wide, or 40 under a relation, exactly the length of a structure_line
    // with name width 10 or 19.
    xb::achoice(app.rt(), z + 4, sp + 2, z + 9, sp + 32 + w, lines, {}, callback);

    native::mouseoff(app);
    rest_scree(app, z, sp, z + 11, sp + 35 + w, image);
    con.set_color(old_colour);
    native::mouseon(app);
}

// The _proz_ value runs one behind the procedure name, P1_7 here and P1_8 in proz1_9, so do not
// derive one from the other.
void proz1_8(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ1_8");
    app.globals()._proz_ = "P1_7";
    struview(app, 6, 17, app.globals()._fnwin);
}

void _stopdir(App& app) { xb::clear_gets(app.rt()); }

void changedir(App& app, int row, int col, const std::string& colour) {
    xb::Proc p(app.rt(), "CHANGEDIR");
    auto& g = app.globals();
    auto& con = app.console();
    xb::FileSystem& fs = filesystem(app);
    std::string old_colour = con.set_color(colour);
    std::string saved = fenster(app, row, col, row + 3, col + 42, colour, g._rtyp[4], true);

    con.set_cursor(true);
    con.set_key(xb::key::esc, "_STOPDIR", [&app](const xb::KeyCall&) { _stopdir(app); });
    bind_mouse_key(app, MouseHandler::Proz);

    // The entry is brought to 50 characters to leave room for typing: drive C with the directory
    // DATEN gives C:\DATEN and 42 blanks.
    std::string start = native::drivename(fs) + ":\\" + fs.curdir();
    start.resize(50, ' ');
    xb::Value entry = xb::Value::chr(start);
    xb::GetList gets(app.rt());
    gets.say_get(row + 1, col + 2, "Verzeichnis:", entry, "_VERZEICHN", "@K@S25",
                 [&app, &entry] { return vali_directory(app, entry.text()); });
    native::setmrc(app, row, col);
    // The result of read is not needed. vali_directory has already made the change when the field
    // is left, so the lines below only clean up, however the entry ended.
    gets.read();

    clear_hot_spots(app);
    unbind_mouse_key(app);
    // 27 is the Esc key bound above. Left bound, its handler would also run outside this dialog.
    con.clear_key(27);
    con.set_cursor(false);
    rest_scree(app, row, col, row + 3, col + 42, saved);
    con.set_color(old_colour);
}

void proz1_9(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ1_9");
    app.globals()._proz_ = "P1_8";
    changedir(app, 13, 13, app.globals()._fnwin);
}

}  // namespace karteo
