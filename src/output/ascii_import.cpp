/*
 * Makes a new table from a fixed-column text file: the user marks column ends in an editor window,
 * describes the fields, and the file's lines are appended. ascii_impo picks and checks the file,
 * sets up the screen and runs xb::memoedit with Import::ufunc3 as its callback. From there F6
 * leads to mark and field_form, Alt-W to take, and they share the one MarkState in Import. take
 * needs at least one accepted field; it builds the table and calls append_text_file, which reads
 * the file from disk again, so text typed in the editor does not reach the table.
 */
#include "output/ascii_import.h"

#include "app/enabling.h"
#include "app/engine.h"
#include "browse/memo_editor.h"
#include "output/ascii_import_rules.h"
#include "output/name_checks.h"
#include "runtime/console/keys.h"
#include "runtime/db/workspace.h"
#include "runtime/forms/memoedit.h"
#include "runtime/forms/read.h"
#include "runtime/os/filesystem.h"
#include "runtime/os/text_file.h"
#include "runtime/runtime.h"
#include "runtime/value/code_page.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "tables/file_chooser.h"
#include "tables/file_helpers.h"
#include "tables/table_helpers.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/pickers.h"
#include "ui/status.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Both the label ascii_impo puts up and the text remove_hints looks for, so the two have to stay
// the same string. It has no umlaut and needs no _cp conversion.
const char* const kMarkHint = "F6~-Markieren";

// The hints are put up with key number 0, so their slots are not known here and the eight labels
// are compared by text. The second hint goes through _cp just as in ascii_impo; otherwise its
// umlaut would make the comparison fail.
void remove_hints(App& app) {
    const std::string next = "ALT+W~-Nächstes Fenster"_cp;
    auto& keys = app.globals()._fktkeys;
    for (int i = 8; i >= 1; --i)
        if (keys[i] == kMarkHint || keys[i] == next) fktzeile(app, i, "");
}

// The state of one import while the editor runs. ascii_impo fills it by position, so the order of
// the members counts, and the editor's callback refers to it until memoedit returns. f6win starts
// empty and gets the ruler once the window is drawn.
struct Import {
    App& app;
    EditorFrame frame;
    int bottom;
    std::string form_colour;
    int form_top, form_left;
    std::string file;  // DOS path of the text file
    std::string f6win;
    MarkState m;

    void frame_count() {
        auto& con = app.console();
        const char line = frame._rahmen.size() > 1 ? frame._rahmen[1] : ' ';
        // Ten frame characters wipe the old count first, as "[30. Feld]" is ten wide; when the
        // only field is discarded, nothing else would cover its count. With the right edge at 75
        // the count starts in column 28.
        con.say(frame._z1, frame._s2 - 47, std::string(10, line));
        if (m._i3 > 0) con.say(frame._z1, frame._s2 - 47, "[" + std::to_string(m._i3) + ". Feld]");
    }

    void idle(int col) {
        auto& con = app.console();
        // Writing the whole ruler wipes the arrows of the last cursor position. The left arrow is
        // drawn last and so wins when a field one character wide puts both on the same column.
        con.say(bottom - 1, frame._s1 + 1, f6win);
        const RulerArrows a = ruler_arrows(frame._s1, frame._s2, col, m._f6pos);
        if (a.right_arrow >= 0) con.say(bottom - 1, a.right_arrow, "\x10");
        con.say(bottom - 1, a.left_arrow, "\x11");
    }

    // The field form of field _i3; false when left with Esc.
    bool field_form() {
        auto& g = app.globals();
        auto& con = app.console();
        ImportField& f = m.fields[static_cast<std::size_t>(m._i3 - 1)];
        // The corner in _mpos moves to the form while it is read and back to the editor's frame
        // afterwards, before Esc is looked at, so both ways out restore it.
        g._mpos[1] = form_top;
        g._mpos[2] = form_left;
        const std::string old = con.set_color(form_colour);
        const int t = form_top, l = form_left;
        std::string image = fenster(app, t, l, t + 6, l + 30, form_colour, g._rtyp[4], true);
        con.set_cursor(true);
        // The checks see copies of all the slots' names and decimals through pointers in ctx, so
        // these vectors must outlive gets.read(). The field itself is not changed until the form
        // is confirmed.
        std::vector<std::string> names;
        std::vector<int> decs;
        for (const auto& x : m.fields) {
            names.push_back(x.name);
            decs.push_back(x.decimals);
        }
        CheckContext ctx;
        ctx._fname = &names;
        ctx._fdez = &decs;
        ctx._i3 = m._i3;
        xb::Value name = xb::Value::chr(f.name);
        xb::Value type = xb::Value::chr(std::string(1, f.type));
        xb::Value dez = xb::Value::number(f.decimals);
        const int length = f.length;
        xb::GetList gets(app.rt());
        gets.say_get(t + 1, l + 2, "Feldname:      ", name, "_FNAME", "!!!!!!!!!!", [&] {
            // The typed name goes into its own slot before the check runs, so the list handed to
            // _check is current.
            names[static_cast<std::size_t>(m._i3 - 1)] = name.text();
            return _check(app, 5, name, ctx);
        });
        gets.say_get(t + 2, l + 2, "Feldtyp:       ", type, "_FTYP", "!", [&] {
            if (!_check(app, 6, type, ctx)) return false;
            const char ty = type.text().empty() ? 'N' : type.text()[0];
            // The marks fix the length, so a type that cannot hold it is refused: 25 columns pass
            // as C (up to 254) but not as N (up to 19). The user picks another type, or leaves
            // with Esc and marks again.
            if (length > max_field_length(ty)) {
                app.console().tone(100, 2);
                notice(app, {"Die markierte Feldlänge ist für diesen Feldtyp zu groß!"_cp,
                             "(höchstens 19 Stellen numerisch, 254 Zeichen Charakter)"_cp});
                app.console().set_cursor(true);
                return false;
            }
            if (ty == 'C') dez = xb::Value::number(0);
            return true;
        });
        gets.say_get(t + 3, l + 2, "Dezimalanzahl: ", dez, "_FDEZ", "99",
                     [&] {
                         const char ty = type.text().empty() ? 'N' : type.text()[0];
                         // A length of 8 takes 0 to 6 decimals as N. A one-column mark is refused
                         // as N even with 0 decimals and gets through only as C.
                         return decimals_fit(ty, static_cast<int>(dez.number_value()), length);
                     });
        con.say(t + 4, l + 2, "Feldlänge:      "_cp + std::to_string(length));
        con.say(t + 5, l + 14, field_columns_text(m._erstpos, m._zweitpos));
        bind_mouse_key(app, MouseHandler::Proz);
        const int last = gets.read();
        bind_mouse_key(app, MouseHandler::Memo);
        con.set_color(old);
        rest_scree(app, t, l, t + 6, l + 30, image);
        g._mpos[1] = frame._z1;
        g._mpos[2] = frame._s1;
        if (last == xb::key::esc) return false;
        f.name = name.text();
        f.type = type.text().empty() ? 'N' : type.text()[0];
        // decimals_fit lets any number through for type C, so decimals typed after the type was
        // checked are dropped here.
        f.decimals = f.type == 'C' ? 0 : static_cast<int>(dez.number_value());
        return true;
    }

    // With 30 fields marked, F6 does nothing. begin already counts the new field, so the frame
    // shows its number while the form is open; on Esc discard takes the count back and the frame
    // is redrawn. Example: the first F6 at column 8 gives columns 0-7 and length 8, and accept
    // lets the next field start at 8.
    void mark(int col) {
        auto& con = app.console();
        if (m.full()) return;
        if (!m.begin(col)) {
            notice(app, {"Die markierte Feldlänge kann nicht korrekt sein:"_cp, bad_mark_line(m._erstpos, col)});
            con.set_cursor(true);
            return;
        }
        frame_count();
        if (field_form()) {
            m.accept(col);
        } else {
            m.discard();
            frame_count();
        }
        con.set_cursor(true);
    }

    // Alt-W: 0, 27 or 32 as _UFUNC3 returns it.
    int take() {
        auto& con = app.console();
        auto& g = app.globals();
        if (m._i3 == 0) {
            con.tone(800, 1);
            notice(app, {"Sie müssen zuerst mit der F6-Taste die Feldlänge"_cp,
                         "markieren, bevor Sie den Import der ASCII-Daten",
                         "durchführen können!"_cp});
            con.set_cursor(true);
            return 0;
        }
        // The answers are told apart by the letter after ^: E for Üb^ernehmen, B for ^Beenden.
        // Anything else returns 32, and the editor goes on with the hints and marks in place.
        const Answer a = ask(app, {"Sollen die Daten in den markierten Feldern übernommen werden?"_cp},
                             {" Üb^ernehmen "_cp, " ^Beenden ", " ^Abbrechen "});
        if (a.is('B')) {
            remove_hints(app);
            return 27;
        }
        if (!a.is('E')) {
            con.set_cursor(true);
            return 32;
        }
        // From here on the editor is not returned to, so the hints go first. If no name is given
        // or the record is too long, 27 ends the editor without a table and the marks are lost.
        remove_hints(app);
        std::string name;
        if (!_dbfnam(app, g._fnwin, 6, 13, name)) return 27;
        const std::vector<ImportField> fields = m.defined();
        // Tested before the work areas are closed, so a refusal costs no open table. Fifteen
        // fields of 254 make 3810 + 1 bytes and fit; sixteen make 4065 and do not.
        if (!record_fits(fields)) {
            con.tone(100, 2);
            notice(app, {"Die Summe der Feldlängen ist für einen Datensatz zu groß!"_cp});
            return 27;
        }
        const WinData waiting = show_notice(app, {"Die gewünschte Tabelle wird gerade erstellt!"_cp});
        auto& ws = workspace(app);
        // With all work areas closed, the filter, sort, index and relation flags no longer
        // describe anything open, so they are reset, and the labels of the first three follow.
        ws.close_all();
        g._sorton = g._filteron = g._indexon = false;
        set_switch_label(app, Switch::filter, false);
        set_switch_label(app, Switch::sort, false);
        set_switch_label(app, Switch::index, false);
        g._relok = false;
        ws.select(1);
        // The table is made in two steps: a scratch table gets one record per marked field, and
        // create_ builds the real table from those records. The scratch name must differ from the
        // new table's name and from the files in the directory.
        const std::string temp = g._dir + structure_table_for(name, directory_files(app));
        create_(app, temp, "");
        usenet(app, temp, false);
        for (const auto& f : fields) {
            appendnet(app);
            xb::WorkArea& area = ws.current();
            area.put("FIELD_NAME", xb::Value::chr(f.name));
            area.put("FIELD_TYPE", xb::Value::chr(std::string(1, f.type)));
            area.put("FIELD_LEN", xb::Value::number(f.length));
            area.put("FIELD_DEC", xb::Value::number(f.decimals));
        }
        // The scratch table is closed before create_ takes it as its source, and erased only after
        // the new table has been made.
        ws.current().close();
        create_(app, g._dir + name, temp);
        filesystem(app).erase(temp);
        g.dateiname = name;
        // The new table has to be open and current before the append, because append_text_file
        // works on the workspace's current area.
        usenet(app, g._dir + name, true);
        _aktdbfdat(app, g._fmenline, 1);
        try {
            append_text_file(app, file);
        } catch (const xb::Error&) {
            // A line the table cannot take (a number too wide for its
            // field, a full disk): no half-filled table stays behind, and
            // the error goes the runtime's way.
            discard_new_table(ws.current());
            throw;
        }
        con.tone(800, 1);
        rest_scree(app, waiting);
        set_table_open_enabling(app);
        return 27;
    }

    // Closes and erases the table the import has just made.
    void discard_new_table(xb::WorkArea& area) {
        if (!area.used()) return;
        auto& fs = filesystem(app);
        // The path is taken before the close, while the area still belongs to the file, and turned
        // into the DOS form that erase works with.
        const std::string dos = fs.to_dos(area.host_path());
        try {
            area.close();
        } catch (const xb::Error&) {
            // Erased next anyway.
        }
        fs.erase(dos);
    }

    // The editor's callback. Mode 0 is the idle call, which goes to _ufunc2 and then redraws the
    // ruler for the cursor column; otherwise the last key decides. Paths that return 27 or 23
    // leave the editor and clear the hints first, while 0 and 32 keep it open.
    int ufunc3(int mode, int line, int col) {
        xb::Proc p(app.rt(), "_UFUNC3");
        auto& con = app.console();
        if (mode == 0) {
            con.set_cursor(false);
            _ufunc2(app, frame, 0, line, col);
            con.set_cursor(false);
            idle(col);
            con.set_cursor(true);
            return 0;
        }
        switch (con.last_key()) {
            case xb::key::ins: return _ufunc2(app, frame, mode, line, col);
            case xb::key::f6: mark(col); return 0;
            case xb::key::ctrl_w: return 32;
            case xb::key::f2: remove_hints(app); return 23;
            case xb::key::alt_w: return take();
            // Only Ja leaves. Any other answer returns 32 instead of 0, so that the Esc just
            // pressed does not end the editor by itself.
            case xb::key::esc: {
                const Answer a = ask(app,
                                     {"Wollen Sie wirklich aus dem aktuellen Texteditor aussteigen,",
                                      "und den ASCII-Import damit beenden?"},
                                     {" ^Ja ", " ^Abbrechen "});
                if (a.is('J')) {
                    remove_hints(app);
                    return 27;
                }
                con.set_cursor(true);
                return 32;
            }
            default: return 0;
        }
    }
};

}  // namespace

namespace {

// Whether a run of the file's bytes satisfies found_in, read a megabyte at
// a time: a large file is not held whole only to learn that. A file that
// cannot be read counts as without.
bool file_holds(xb::FileSystem& fs, const std::string& dos_path, bool (*found_in)(std::string_view)) {
    const int h = fs.fopen(dos_path, 0);
    if (h < 0) return false;
    bool found = false;
    for (;;) {
        // Each run is tested on its own. That is enough for has_tab and is_text, which look for a
        // single byte; a longer pattern could be split between two runs and be missed.
        const std::string run = fs.fread(h, 1L << 20);
        if (run.empty()) break;
        if (found_in(run)) {
            found = true;
            break;
        }
    }
    fs.fclose(h);
    return found;
}

// A tab is the same byte in every text code page, so the raw bytes tell;
// a file that cannot be read counts as without: APPEND FROM reports it.
bool file_has_tab(xb::FileSystem& fs, const std::string& dos_path) { return file_holds(fs, dos_path, has_tab); }

// Looks for a run that is not text and turns the answer round, so an empty file counts as text,
// and so does one that cannot be opened.
bool file_is_text(xb::FileSystem& fs, const std::string& dos_path) {
    return !file_holds(fs, dos_path, [](std::string_view run) { return !is_text(run); });
}

// The first n bytes of the file (fewer when it is shorter).
std::string file_head(xb::FileSystem& fs, const std::string& dos_path, std::uint64_t n) {
    const int h = fs.fopen(dos_path, 0);
    if (h < 0) return "";
    std::string bytes = fs.fread(h, static_cast<long>(n));
    fs.fclose(h);
    return bytes;
}

}  // namespace

void append_text_file(App& app, const std::string& dos_path) {
    xb::WorkArea& area = workspace(app).current();
    auto& fs = filesystem(app);
    const xb::TextCodePage tp = app.rt().settings().text_code_page;
    // Without tabs the file is appended straight from disk, whatever its size. With tabs it is
    // read whole, expanded and written to a scratch file in the same code page. Expansion counts
    // from the line start as in the editor: a tab at column 2 leads to column 5, so a field marked
    // from column 5 finds its data there.
    if (!file_has_tab(fs, dos_path)) {
        area.append_from_sdf(dos_path, xb::Scope::all());
        return;
    }
    const std::string text = xb::read_text_file(fs, dos_path, tp);
    const std::string scratch = app.globals()._dir + "_import.$$$";
    // Erases the scratch file on every way out, also when the append throws. It is set up before
    // the write, so a partly written file goes too.
    struct Erase {
        xb::FileSystem& fs;
        std::string n;
        ~Erase() { fs.erase(n); }
    } erase{fs, scratch};
    if (!xb::write_text_file(fs, scratch, expand_tabs(text), tp))
        throw xb::Error(xb::ErrorClass::Database, "create error");
    area.append_from_sdf(scratch, xb::Scope::all());
}

std::uint64_t filesize(App& app, const std::string& name) {
    std::string n = xb::upper(xb::alltrim(name));
    // The first entry found gives the answer. An empty file yields 0 just as a missing one does.
    for (const auto& e : filesystem(app).adir(n)) return e.size;
    return 0;
}

bool ascii_impo(App& app, const std::string& colour, int top, int left, int bottom, int right, int chooser_top,
                int chooser_left, const std::string& file_arg, const std::string& form_colour, int form_top,
                int form_left) {
    xb::Proc p(app.rt(), "ASCII_IMPO");
    auto& g = app.globals();
    auto& con = app.console();
    std::string file = file_arg;
    if (file.empty()) {
        const std::string mask = _masknam(app, g._fnwin, 5, 13, "*.TXT");
        if (mask.empty()) return false;
        file = dirsmall(app, mask, chooser_top, chooser_left, 8, colour, g._fnwin);
        if (file.empty()) return false;
    }
    const std::string path = g._dir + file;
    auto& fs = filesystem(app);
    // Existence is tested before content, because a file that cannot be opened would pass
    // file_is_text.
    if (!fs.file_exists(path)) {
        con.tone(100, 2);
        notice(app, {"Die angegebene Textdatei existiert nicht!"});
        return false;
    }
    if (!file_is_text(fs, path)) {
        con.tone(100, 2);
        notice(app, {"Die angegebene Datei ist keine Textdatei!"});
        return false;
    }
    const bool notall = import_shows_part(filesize(app, path), xb::memory_kb(0));
    const xb::TextCodePage tp = app.rt().settings().text_code_page;
    if (notall) {
        con.tone(100, 2);
        notice(app, {"Die angegebene Textdatei ist für eine komplette Bearbeitung"_cp,
                     "im Texteditor zu groß. Es werden daher nur die ersten"_cp,
                     "5000 Byte im Texteditor angezeigt!"});
    }
    // Only what the editor shows is read: a large file is imported from
    // the disk, never held whole.
    const std::string raw = notall ? file_head(fs, path, kImportShownBytes) : fs.memoread(path);
    // Tabs are expanded before the cut, so with notall the 5000 limits the expanded text: a head
    // with tabs grows and loses its end. The editor starts without tabs, and its cursor columns
    // are the columns of the data.
    const std::string text = import_shown_text(expand_tabs(xb::text_from_file(raw, tp)), notall);

    Import im{app, EditorFrame{top, left, right, g._rtyp[1], false}, bottom, form_colour, form_top, form_left,
              path, "", MarkState{}};
    app.rt().settings().insert = true;
    const std::string old_colour = con.set_color(colour);
    native::mouseoff(app);
    const std::string row22 = save_scree(app, 22, 0, 22, 79);
    zentr_(app, "Die Markierung der Feldlänge erfolgt mit der F6-Taste; weiter mit ALT-W"_cp, g._fmessage, 22);
    con.set_color(colour);
    fktzeile(app, 0, kMarkHint);
    fktzeile(app, 0, "ALT+W~-Nächstes Fenster"_cp);

    std::string image = fenster(app, top, left, bottom, right, colour, im.frame._rahmen, true);
    con.set_cursor(true);
    const std::string keys = con.save_keys();
    // The binding of key 27 is removed so that Esc reaches ufunc3 and its question; restore_keys
    // brings it back after the editor.
    con.clear_key(27);
    con.say(top, right - 5, "Ins");
    con.say(top, left + 3, file);
    con.say(top, right - 14, "Sp.:");
    con.say(top, right - 22, "Ze.:");
    con.say(top, right - 30, "Se.:");
    im.f6win = editor_ruler(left, right);
    con.say(bottom - 1, left + 1, im.f6win);
    // Drops keys typed ahead, so that none of them acts on the text or the marks.
    con.clear_typeahead();
    g._mpos[1] = top;
    g._mpos[2] = left;
    bind_mouse_key(app, MouseHandler::Memo);
    native::mouseon(app);

    // The text area ends at bottom - 2 because row bottom - 1 holds the ruler that idle redraws.
    // The editor's result is not used: if a table was wanted, take has made it inside the
    // callback.
    xb::memoedit(
        app.rt(), text, top + 1, left + 1, bottom - 2, right - 2, true,
        [&](int mode, int line, int col) { return im.ufunc3(mode, line, col); }, 300, kImportTabWidth);

    unbind_mouse_key(app);
    con.restore_keys(keys);
    con.set_cursor(false);
    rest_scree(app, 22, 0, 22, 79, row22);
    rest_scree(app, top, left, bottom, right, image);
    app.rt().settings().insert = false;
    con.set_color(old_colour);
    return true;
}

void proz4_4(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ4_4");
    app.globals()._proz_ = "P4_4";
    // The empty file name makes ascii_impo ask for a mask and let the user choose.
    ascii_impo(app, app.globals()._fnwin, 8, 4, 20, 75, 8, 50, "", "GR+/B", 8, 49);
}

}  // namespace karteo
