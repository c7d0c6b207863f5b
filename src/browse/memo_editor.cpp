/*
 * Lets the user edit a memo field in a boxed window and writes the text back only on request.
 * _lookmemo checks the field, reads its text and passes both to _memoinput in a MemoContext.
 * _memoinput runs xb::memoedit, which calls _ufunc2 back for the position display and the keys.
 * The decision to save returns through the frame's _speich, set in _ufunc2 and read once memoedit
 * ends; save_memo then stores the text.
 */
#include "browse/memo_editor.h"
#include "runtime/console/keys.h"

#include <optional>

#include "errors/handlers.h"
#include "runtime/db/workspace.h"
#include "runtime/forms/memoedit.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "ui/message_box.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/window.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

namespace {

constexpr int kPageLines = 68;

// The ruler over text columns 0..78.
std::string ruler() {
    // The _cp literal holds one byte per character, so editor_ruler can cut the scale by columns
    // with substr.
    return "[∙∙∙∙■∙∙∙∙1∙∙∙∙■∙∙∙∙2∙∙∙∙■∙∙∙∙3∙∙∙∙■∙∙∙∙4∙∙∙∙■∙∙∙∙5∙∙∙∙■∙∙∙∙6∙∙∙∙■∙∙∙∙7∙∙∙∙■∙∙∙"_cp;
}

// Stores the text in the field and writes it through; false (after the
// error box) when the memo file refused it.
bool save_memo(App& app, const std::string& field, const std::string& text) {
    try {
        workspace(app).current().put(field, xb::Value::memo(text));
        write_through(app);
        return true;
    } catch (const xb::Error& e) {
        // Only database errors become false, which sends the user back to the editor; errors of
        // another class go on to the caller.
        if (e.cls != xb::ErrorClass::Database) throw;
        report_error(app, e);
        return false;
    }
}

// The memo's text, or nullopt after telling the user that it is damaged
// and they chose not to write a new one.
std::optional<std::string> readable_memo(App& app, int index) {
    xb::WorkArea& area = workspace(app).current();
    try {
        if (area.memo_readable(index)) return area.memo(index);
    } catch (const xb::Error& e) {
        // A detected corruption leads to the same question as an unreadable memo; other errors are
        // passed on.
        if (e.message != xb::msg::corruption_detected) throw;
    }
    app.console().tone(800, 2);
    const Answer answer = ask(app,
                              {"Der Text dieses Memofeldes ist beschädigt und"_cp,
                               "kann nicht gelesen werden! Wollen Sie einen", "neuen Text dafür eingeben?"_cp},
                              {" ^Ja ", " ^Nein "});
    // An empty text still opens the editor, whereas nullopt makes _lookmemo skip it. The damaged
    // field stays as it is until the user saves.
    if (answer.is('J')) return std::string();
    return std::nullopt;
}

}  // namespace

std::string editor_ruler(int s1, int s2) {
    // Columns 10 and 69 give 56 scale characters plus "]", 57 in all, which fills text columns 11
    // to 67. A negative count is raised to 0, as the cast would turn it into a huge length.
    const int n = (s2 - s1) - 3;
    return ruler().substr(0, static_cast<std::size_t>(n < 0 ? 0 : n)) + "]";
}

int editor_page(int line) { return line <= 0 ? 1 : (line + kPageLines - 1) / kPageLines; }
int editor_page_line(int line) { return line - kPageLines * (editor_page(line) - 1); }

int _ufunc2(App& app, EditorFrame& f, int mode, int line, int col) {
    xb::Proc p(app.rt(), "_UFUNC2");
    auto& con = app.console();
    native::mouseoff(app);
    // The destructor shows the mouse pointer again on every way out, including an exception from
    // the question box.
    struct ShowMouse {
        App& app;
        ~ShowMouse() { native::mouseon(app); }
    } show{app};

    // Three frame characters wipe an old number, so that 9 after 10 leaves no stray digit.
    const std::string blank(3, f._rahmen.size() > 1 ? f._rahmen[1] : ' ');
    if (mode == 0) {
        con.set_cursor(false);
        con.say(f._z1, f._s2 - 26, blank);
        con.say(f._z1, f._s2 - 18, blank);
        con.say(f._z1, f._s2 - 9, blank);
        con.say(f._z1, f._s2 - 10, std::to_string(col + 1));
        con.say(f._z1, f._s2 - 26, std::to_string(editor_page(line)));
        con.say(f._z1, f._s2 - 18, std::to_string(editor_page_line(line)));
        con.set_cursor(true);
        return 0;
    }
    switch (con.last_key()) {
        case xb::key::ins:
            // The setting still shows the state before this key press: if on, the mark is wiped;
            // if off, it appears.
            if (app.rt().settings().insert) {
                con.say(f._z1, f._s2 - 5, blank);
                return 22;
            }
            con.say(f._z1, f._s2 - 5, "Ins");
            return 0;
        case xb::key::ctrl_w: return 32;  // Ctrl-W does nothing
        // Same result as after "Speichern", but _speich stays false, so _memoinput drops the text.
        case xb::key::f2: return 23;  // F2: leave at once, nothing saved
        case xb::key::esc: {
            const std::string answer =
                ask(app, {"Wollen Sie wirklich aus dem aktuellen Texteditor aussteigen?"},
                    {" ^Nicht speichern ", " ^Speichern ", " ^Abbrechen "})
                    .letter;
            if (answer == "S") {
                f._speich = true;
                return 23;
            }
            if (answer == "N") return 27;
            // Any other answer returns to the text, so the cursor must be switched on again.
            con.set_cursor(true);
            return 32;
        }
        default: return 0;
    }
}

// With do_edit false nothing is touched, not even memo._speich. The result is true in either case
// and does not tell whether the text was saved; callers look at memo._speich.
bool _memoinput(App& app, MemoContext& memo, bool do_edit) {
    if (!do_edit) return true;
    xb::Proc p(app.rt(), "_MEMOINPUT");
    auto& g = app.globals();
    auto& con = app.console();
    std::string old_colour = con.color();
    int mpos1 = g._mpos[1], mpos2 = g._mpos[2];
    memo._speich = false;
    con.set_color("W+/B");
    std::string image = fenster(app, 7, 10, 19, 69, "W+/B", g._rtyp[5], true);
    bool old_insert = app.rt().settings().insert;
    app.rt().settings().insert = true;
    con.set_cursor(true);
    // Esc must reach the editor; the caller's bindings come back afterwards.
    std::string keys = con.save_keys();
    con.clear_key(27);

    // The value positions in _ufunc2 count back from column 69 and must fit these labels: "Sp.:"
    // fills 55 to 58, its number starts at 69 - 10 = 59.
    con.say(7, 64, "Ins");
    con.say(7, 13, "Memofeldbearbeitung");
    con.say(7, 55, "Sp.:");
    con.say(7, 47, "Ze.:");
    con.say(7, 39, "Se.:");
    con.say(18, 11, editor_ruler(10, 69));
    con.clear_typeahead();
    bind_mouse_key(app, MouseHandler::Memo);

    std::string text = memo._memo;
    // Each pass starts with a fresh frame whose _speich is false, so an earlier wish to save
    // cannot carry over into the next try.
    for (;;) {
        EditorFrame frame{7, 10, 69, g._rtyp[5], false};
        std::string edited = xb::memoedit(
            app.rt(), text, 8, 11, 17, 67, true,
            [&](int mode, int line, int col) { return _ufunc2(app, frame, mode, line, col); }, 300, 5);
        memo._speich = frame._speich;
        if (!memo._speich) break;
        if (save_memo(app, memo._fn, edited)) {
            memo._memo = edited;
            break;
        }
        // Not saved: the error was shown; the text comes back for another try.
        memo._speich = false;
        text = edited;
        con.clear_typeahead();
    }

    unbind_mouse_key(app);
    con.restore_keys(keys);
    app.rt().settings().insert = old_insert;
    rest_scree(app, 7, 10, 19, 69, image);
    con.set_color(old_colour);
    g._mpos[1] = mpos1;
    g._mpos[2] = mpos2;
    con.set_cursor(true);
    return true;
}

void _lookmemo(App& app, const std::string& field) {
    xb::Proc p(app.rt(), "_LOOKMEMO");
    xb::WorkArea& area = workspace(app).current();
    int index = area.field_index(field);
    // An unknown name yields a negative index and gets the same refusal as a field of another
    // type; testing the index first keeps it out of area.field.
    if (index >= 0 && area.field(index).type == 'M') {
        if (auto text = readable_memo(app, index)) {
            MemoContext memo;
            memo._memo = *text;
            memo._fn = area.field(index).name;
            _memoinput(app, memo, true);
        }
    } else {
        app.console().tone(800, 2);
        notice(app, {"Das aktuelle Feld ist kein Memofeld!",
                     "Eine Bearbeitung ist daher nicht möglich!"_cp});
    }
    // _memoinput returns with the cursor on, so it is switched off here for all paths.
    app.console().set_cursor(false);
}

}  // namespace karteo
