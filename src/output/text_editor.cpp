/*
 * Runs an editing session for a text file in a window, and the menu that starts it. proz5_1()
 * either asks for a new file name or passes an empty one, which makes _textedito() ask for a mask
 * and a file itself. The text is then loaded, edited through xb::memoedit() with _ufunc2() as its
 * callback, and written back only if the frame they share says so. Screen, keys and colour are
 * saved before the editing and put back after it.
 */
#include "output/text_editor.h"

#include "browse/memo_editor.h"
#include "output/name_checks.h"
#include "output/text_editor_rules.h"
#include "runtime/forms/memoedit.h"
#include "runtime/os/filesystem.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "tables/file_helpers.h"
#include "app/engine.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/mouse_handlers.h"
#include "tables/file_chooser.h"
#include "ui/pickers.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Takes the first directory entry that matches; no match gives 0, so a missing file never fails
// the size limit.
std::uint64_t size_of(App& app, const std::string& dos_name) {
    for (const auto& e : filesystem(app).adir(dos_name)) return e.size;
    return 0;
}

}  // namespace

bool _textedito(App& app, const std::string& colour, int top, int left, int bottom, int right, int chooser_top,
                int chooser_left, const std::string& file_arg, bool replace) {
    xb::Proc p(app.rt(), "_TEXTEDITO");
    auto& g = app.globals();
    auto& con = app.console();
    std::string file = file_arg;
    if (file.empty()) {
        g._proz_ = "P5_1B";
        const std::string mask = _masknam(app, g._fnwin, chooser_top, chooser_left - 28, "*.TXT");
        if (mask.empty()) return false;
        // Checked on the mask, before the file list opens, so a mask such as "*.dbf" ends the call
        // with a tone.
        if (is_table_mask(mask)) {
            con.tone(800, 2);
            return false;
        }
        g._proz_ = "P5_1C";
        file = dirsmall(app, mask, chooser_top, chooser_left, 8, colour, g._fnwin);
        if (file.empty()) return false;
        g._proz_ = "P5_1D";
    }
    // Joined as they stand, so any separator has to be part of _dir.
    const std::string path = g._dir + file;
    // With replace the old content is not loaded, so its size must not block the editor; the check
    // for free memory still applies.
    const std::uint64_t size = replace ? 0 : size_of(app, path);
    if (text_too_large(size, xb::memory_kb(0))) {
        con.tone(800, 1);
        notice(app, {"Nicht genügend freier RAM-Speicher mehr vorhanden!"_cp,
                     "Die angegebene Textdatei ist für eine Bearbeitung zu groß!"_cp});
        return false;
    }

    // Lives through the whole edit: the callback gets it by reference, and its _speich is read
    // afterwards to decide whether to write.
    EditorFrame frame{top, left, right, g._rtyp[1], false};
    std::string old_colour = con.color();
    app.rt().settings().insert = true;
    const std::string text = replace ? std::string() : filesystem(app).memoread(path);
    con.set_color(colour);
    std::string image = fenster(app, top, left, bottom, right, colour, frame._rahmen, true);
    con.set_cursor(true);
    // Saved before the binding of key 27 (Esc) is cleared, so that restore_keys() brings that
    // binding back once the editing is over.
    std::string keys = con.save_keys();
    con.clear_key(27);
    con.say(top, left + 3, file);
    con.say(top, right - 30, "Se.:");
    con.say(top, right - 22, "Ze.:");
    con.say(top, right - 14, "Sp.:");
    con.say(top, right - 5, "Ins");
    con.say(bottom - 1, left + 1, editor_ruler(left, right));
    con.clear_typeahead();
    bind_mouse_key(app, MouseHandler::Memo);

    // The text area leaves the border and the ruler free: a window from 8,4 to 20,75 gives rows 9
    // to 18 and columns 5 to 73, with the ruler on row 19.
    std::string edited = xb::memoedit(
        app.rt(), text, top + 1, left + 1, bottom - 2, right - 2, true,
        [&](int mode, int line, int col) { return _ufunc2(app, frame, mode, line, col); }, 300, 5);

    unbind_mouse_key(app);
    con.restore_keys(keys);
    con.set_cursor(false);
    rest_scree(app, top, left, bottom, right, image);
    edited = tabs_to_blanks(edited);

    // Leaving without saving keeps this true, so from here on only a failed save returns false.
    bool ok = true;
    if (frame._speich) {
        // The text goes to a new file that replaces the old one only when
        // complete: a write that fails keeps what was there.
        ok = drive_read(app) && filesystem(app).memowrit(path, edited);
        if (!ok) {
            con.tone(800, 1);
            notice(app, {"Es trat ein Fehler beim Abspeichern dieses Textes auf !",
                         "Bitte sofort den Systembetreuer benachrichtigen !"});
        } else {
            con.tone(100, 1);
            notice(app, {"Abspeichern des Textes erfolgreich beendet!"});
        }
    }
    app.rt().settings().insert = false;
    con.set_color(old_colour);
    return ok;
}

// Shows the menu again after each editing session, with the last choice still selected, until
// togglemenu() returns 0. An empty name from _filenam() skips the editor and leads back to the
// menu.
void proz5_1(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ5_1");
    auto& g = app.globals();
    // Texts with umlauts are named first: clang 14 crashes on a braced
    // list that mixes plain literals with the CP437 literal.
    const std::string change_item = "Textdatei ^ansehen/verändern"_cp;
    const std::string change_message = "Ansehen bzw. Änderung einer bereits bestehenden Textdatei"_cp;
    const std::vector<std::string> items = {"^Textdatei erstellen", change_item};
    const std::vector<std::string> messages = {"Erstellen einer neuen Textdatei", change_message};
    std::string saved = save_scree(app, 5, 45, 9, 78);
    int choice = 1;
    for (;;) {
        g._proz_ = "P5_1";
        choice = togglemenu(app, choice, items, messages, 6, 47);
        if (choice == 0) break;
        if (choice == 1) {
            g._proz_ = "P5_1A";
            FileNameResult name = _filenam(app, g._fnwin, 8, 23, "TEXT.TXT");
            if (!name.name.empty()) {
                g._proz_ = "P5_1B";
                _textedito(app, g._fnwin, 8, 4, 20, 75, 8, 50, name.name, name.replace);
            }
        } else {
            _textedito(app, g._fnwin, 8, 4, 20, 75, 8, 50, "");
        }
        rest_scree(app, 5, 45, 9, 78, saved);
    }
    // The break on 0 leaves the loop ahead of the restore there, so the screen is put back here.
    rest_scree(app, 5, 45, 9, 78, saved);
}

}  // namespace karteo
