/*
 * Lets the user edit a field list as rows of a temporary structure table in a grid, then builds or
 * rebuilds the real table from it. stru_creat fills the structure table, draws the window and runs
 * dbedit, which reports to Editor::strubrowse; cell_entry reads one cell and queues the keys that
 * lead to the next. The flags in Editor carry this sequence from one call to the next. Esc leads
 * to end_question, which saves, drops or continues, and finish cleans up on the normal and the
 * error path.
 */
#include "tables/structure_editor.h"
#include "runtime/console/keys.h"
#include "runtime/value/text.h"

#include "runtime/db/workspace.h"
#include "runtime/forms/dbedit.h"
#include "runtime/forms/read.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/action_table.h"
#include "app/enabling.h"
#include "ui/menu_choice.h"
#include "tables/file_helpers.h"
#include "tables/scratch_names.h"
#include "ui/status.h"
#include "app/engine.h"
#include "tables/structure_editor_rules.h"
#include "tables/structure_rebuild.h"
#include "tables/table_helpers.h"
#include "tables/validation.h"
#include "tables/validation_rules.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/pickers.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

namespace key = xb::key;


const char* const kColumns[] = {"FIELD_NAME", "FIELD_TYPE", "FIELD_LEN", "FIELD_DEC"};

// Queues keys as if they were typed, which is how one cell leads to the next. Each code becomes
// one byte, so it must fit in 0 to 255.
void push(App& app, std::initializer_list<int> keys) {
    std::string bytes;
    for (int k : keys) bytes += static_cast<char>(static_cast<unsigned char>(k));
    app.console().keyboard(bytes);
}

// The keys of an open cell: F1, Up, Down and F2 to F8 end the entry, Ins
// toggles insert mode (the grid's own cell keys, as the browser binds them).
void bind_cell_keys(App& app) {
    auto& con = app.console();
    auto end_entry = [&app](const xb::KeyCall&) { xb::clear_gets(app.rt()); };
    for (int k : {key::f1, key::up, key::down, key::f2, key::f3, key::f4, key::f5, key::f6, key::f7, key::f8})
        con.set_key(k, "CLEAR_GETS", end_entry);
    con.set_key(key::ins, "INSERT", [&app](const xb::KeyCall&) {
        app.rt().settings().insert = !app.rt().settings().insert;
    });
}

std::string trimmed(const xb::Value& v) { return v.is_text() ? xb::alltrim(v.text()) : std::string(); }

struct Editor {
    App& app;
    bool _new;
    std::string _dateiname;
    int z, s;
    // _einfueg lets a stored cell lead on to the next one. _trotzdem opens name and type of a row
    // added to a changed table, and lets keys other than Enter open the cell.
    bool _einfueg = true, _feldneu = false, _neufeld = false, _trotzdem = false;

    xb::WorkArea& area() { return workspace(app).current(); }
    char row_type() { return trimmed(area().get("FIELD_TYPE")).empty() ? 'C' : trimmed(area().get("FIELD_TYPE"))[0]; }

    // The row starts as C, 10, 0, so one with only its name typed is already a complete field.
    void append_row() {
        appendnet(app);
        area().put("FIELD_TYPE", xb::Value::chr("C"));
        area().put("FIELD_LEN", xb::Value::number(10));
        area().put("FIELD_DEC", xb::Value::number(0));
    }

    // The new row is shown and its name cell opens.
    int open_new_row() {
        // Ctrl-Home takes the grid to the name column, then Enter opens the cell there; the order
        // counts.
        push(app, {key::ctrl_home, key::enter});
        _einfueg = _neufeld = true;
        if (!_new) _trotzdem = true;
        return 2;
    }

    void remove_row() {
        area().delete_record();
        area().pack();
    }

    void flags_off() { _einfueg = _feldneu = _neufeld = _trotzdem = false; }

    // A click on a frame symbol is turned into its key. A click on a row moves the record pointer
    // by its distance from the cursor: from z + 5, a click on z + 8 skips 3. The result 1 goes on
    // as before, 2 has the grid read its rows again.
    int mouse() {
        auto& con = app.console();
        native::mouseon(app);
        if (!native::meventbut(app, 1)) return 1;
        const int r = native::meventrow(app), c = native::meventcol(app);
        if (r == z && c == s) {
            push(app, {key::esc});
            return 2;
        }
        if (c == s && r == z + 8) {
            push(app, {key::up});
            return 2;
        }
        if (c == s && r == z + 9) {
            push(app, {key::down});
            return 2;
        }
        if (r >= z + 4 && r <= z + 9 && c >= s + 1 && c <= s + 31) {
            area().skip(r - con.row());
            return 2;
        }
        return 1;
    }

    int delete_key() {
        xb::WorkArea& a = area();
        if (a.eof()) return 1;
        const std::uint32_t row = a.recno();
        if (ask(app, {"Wollen Sie den aktuellen Feldnamen wirklich löschen?"_cp}, {" ^Ja ", " ^Nein ", " ^Abbrechen "})
                .is('J')) {
            remove_row();
            // The rows below have moved up by one. Deleting row 3 goes to row 2; deleting row 1
            // stays at 1, now the former row 2.
            a.go_to(row > 1 ? row - 1 : 1);
            if (a.eof()) a.go_top();
        } else {
            a.skip(-1);
            if (a.bof()) a.go_top();
        }
        return 2;
    }

    // Algorithm of one cell: open, read, store, and what comes next.
    int cell_entry(int column) {
        auto& g = app.globals();
        auto& con = app.console();
        xb::WorkArea& a = area();
        const int row = con.row(), col = con.col();
        const std::uint32_t recno = a.recno();
        xb::Value value = a.get(kColumns[column - 1]);
        // In a changed table the type is the last cell that needs _trotzdem; length and decimals
        // open by the type alone.
        if (column == 2 && !_new) _trotzdem = false;

        // restore_keys brings these bindings back and so takes off the handlers that refer to the
        // locals value and type_cell.
        std::string keys = con.save_keys();
        TypeCell type_cell{&value, 0};
        if (column == 2) {
            con.set_key(' ', "_TYPECHANG", [this, &type_cell](const xb::KeyCall&) { _typechang(app, type_cell); });
            for (char k : std::string("cndmlCNDML"))
                con.set_key(static_cast<unsigned char>(k), "_TYPEN",
                            [this, &type_cell](const xb::KeyCall& call) { _typen(app, type_cell, call.key); });
        }
        con.set_cursor(true);
        bind_cell_keys(app);
        bind_mouse_key(app, MouseHandler::Dbed);
        // While the only row has no name, Up and Down go to _nix and do not end the entry. This
        // must follow bind_cell_keys, which binds the same keys.
        if (a.lastrec() < 2 && column == 1 && trimmed(value).empty()) {
            con.set_key(key::up, "_NIX", [this](const xb::KeyCall&) { _nix(app); });
            con.set_key(key::down, "_NIX", [this](const xb::KeyCall&) { _nix(app); });
        }
        bind_f1(app);
        g._proz_ = "P1_56B";
        native::setmrc(app, z, s);
        // The read edits the copy in value; the table changes only at the put further down, so Up
        // or Esc leaves the stored cell as it was.
        xb::GetList gets(app.rt());
        gets.get(row, col, value, kColumns[column - 1], structure_picture(column),
                 [&] { return _vali(app, column, value, xb::Value::number(static_cast<double>(recno))); });
        const int last = gets.read();
        con.restore_keys(keys);
        bind_f1(app);
        con.set_cursor(false);

        // A row left by a cursor key before its name was stored is removed, as a field needs a
        // name. The entry sequence ends here too.
        if (leaves_cell_unstored(last)) {
            const bool empty_name = column == 1 && trimmed(a.get("FIELD_NAME")).empty();
            flags_off();
            if (empty_name) remove_row();
            a.go_bottom();
            if (empty_name && _new) {
                _trotzdem = true;
                a.go_top();
            }
            return 2;
        }
        if (last == key::esc) {
            if (trimmed(a.get("FIELD_NAME")).empty()) remove_row();
            // Esc is queued again for the grid, so one keystroke in a cell is enough to reach the
            // end question.
            push(app, {key::esc});
            flags_off();
            return 1;
        }
        a.put(kColumns[column - 1], value);
        if (column == 2) {
            int length = 0, decimals = 0;
            // row_type reads the stored type, so the put has to come first. Typing D stores 10 and
            // 0, and Down passes over both cells.
            if (fixed_size_of(row_type(), length, decimals)) {
                a.put("FIELD_LEN", xb::Value::number(length));
                a.put("FIELD_DEC", xb::Value::number(decimals));
                if (_einfueg) push(app, {key::down});
                return 1;
            }
        }
        _feldneu = _neufeld = true;
        // The name leads right to the type and the type to the length. After the length, N goes on
        // to the decimals, while C gets 0 there and Down ends the row.
        if (_einfueg && column < 4) {
            if (next_in_sequence(column, row_type()) == NextCell::NextRow) {
                a.put("FIELD_DEC", xb::Value::number(0));
                push(app, {key::down});
                _feldneu = false;
                return 1;
            }
            push(app, {key::right, key::enter});
            return 2;
        }
        _feldneu = _neufeld = false;
        // Down on the last row makes the grid report mode 2, where strubrowse appends the next
        // row.
        if (_einfueg) push(app, {key::down});
        return 1;
    }

    // Esc in the grid: the end question.
    int end_question() {
        auto& g = app.globals();
        xb::WorkArea& a = area();
        a.go_top();
        // Only the structure table has been written so far, so a changed table is just opened
        // again. Closing it ended its filter and order, hence the reset switches.
        auto back_to_old_table = [&] {
            close_databases(app);
            reset_table_switches(app);
            if (!_new) usenet(app, g._dir + g.dateiname, true);
        };
        if (trimmed(a.get("FIELD_NAME")).empty()) {
            back_to_old_table();
            return 0;
        }
        app.console().tone(100, 2);
        const Answer answer =
            ask(app, {"Soll die angegebene Struktur abgespeichert werden?"}, {" ^Ja ", " ^Nein ", " ^Abbrechen "});
        if (!answer.is('J') && !answer.is('N')) return 2;
        if (answer.is('N')) {
            back_to_old_table();
            if (_new) freigabe(app);
            return 0;
        }
        // Both ways below put the finished table in place of the structure table the grid was
        // showing, so 0 must end the grid.
        a.pack();
        if (_new) {
            create_(app, g._dir + _dateiname, g._dir + structure);
            usenet(app, g._dir + _dateiname, false);
            g.dateiname = xb::alltrim(_dateiname);
            return 0;
        }
        rebuild(a);
        return 0;
    }

    void rebuild(xb::WorkArea&) {
        auto& g = app.globals();
        // The editor's window goes before the notice comes.
        rest_scree(app, z, s, z + 11, s + 35, image);
        // Keeps finish from painting the saved screen a second time.
        image_restored = true;
        WinData waiting =
            show_notice(app, {"Bitte Warten!", "Es erfolgt gerade ein Überarbeitung"_cp, "der aktuellen Tabelle!"});
        try {
            rebuild_table(app, g.dateiname, structure);
        } catch (...) {
            rest_scree(app, waiting);
            throw;
        }
        app.console().tone(800, 1);
        rest_scree(app, waiting);
    }

    // dbedit passes its reason in mode and the column counted from 1. The result steers it: 0 ends
    // the grid, 1 goes on, 2 reads the rows again. Modes 0 to 3 are states of the grid; otherwise
    // the last key decides.
    int strubrowse(int mode, int column) {
        xb::Proc p(app.rt(), "STRUBROWSE");
        app.globals()._proz_ = "P1_56A";
        switch (mode) {
            // An idle grid has used up the queued keys, so the entry of an added row is over and
            // its name and type are fixed again.
            case 0: _trotzdem = false; return 1;
            case 1: app.console().tone(100, 2); return 1;
            case 2:
            case 3:
                // Below the last row, or no row left: a new row to enter.
                area().go_bottom();
                append_row();
                return open_new_row();
            default: break;
        }
        const int last = app.console().last_key();
        if (last == key::mouse) return mouse();
        if (last == key::del) return delete_key();
        if (last == key::ins) {
            area().go_bottom();
            append_row();
            return open_new_row();
        }
        if ((last == key::enter && structure_cell_editable(column, row_type(), _new, _trotzdem)) ||
            (_trotzdem && last != key::esc))
            return cell_entry(column);
        if (last == key::esc) return end_question();
        return 1;
    }

    std::string image;
    bool image_restored = false;
    // The structure table under _DIR: "_temp.dbf", or another name when the
    // table worked on, a table open or a file in _DIR is called so.
    std::string structure = "_temp.dbf";
};

void draw_window(App& app, Editor& e, const std::string& colour) {
    auto& g = app.globals();
    auto& con = app.console();
    const int z = e.z, s = e.s;
    // One row and one column more than the two boxes cover. rebuild and finish restore the same
    // rectangle, so the corners must agree.
    e.image = save_scree(app, z, s, z + 11, s + 35);
    const std::string& frame = g._rtypd[1];
    schatten(app, z, s, z + 3, s + 34, colour, frame.substr(0, 9));
    schatten(app, z + 3, s, z + 10, s + 34, colour, frame.size() > 9 ? frame.substr(9) : frame.substr(0, 9));
    std::string name = e._dateiname;
    for (auto& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    con.say(z + 1, s + 2, "Struktur von " + name);
    // mouse compares clicks with these three positions, so a change here needs one there.
    con.say(z, s, "\xfe");
    con.say(z + 8, s, "\x1e");
    con.say(z + 9, s, "\x1f");
    g._mpos[1] = z;
    g._mpos[2] = s;
    g._mpos[3] = z + 8;
    zentr_(app, "Mit der <ESC>-Taste beenden Sie die Festlegung der Felder!", g._fmessage, 22);
}

}  // namespace

void _typen(App& app, TypeCell& cell, int typed) {
    char c = static_cast<char>(typed);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    *cell.entry = xb::Value::chr(std::string(1, c));
    push(app, {key::enter});
}

// cell_entry starts each type cell with cycle 0, so the first Space gives N whatever type was
// stored.
void _typechang(App& app, TypeCell& cell) {
    (void)app;
    *cell.entry = xb::Value::chr(std::string(1, next_cycle_type(cell.cycle)));
}

// A new table starts with a name dialog and one prepared row; otherwise the fields of the open
// table become the rows. A cancelled name leaves before a table was closed.
bool stru_creat(App& app, bool is_new, int z, int s, const std::string& colour) {
    xb::Proc p(app.rt(), "STRU_CREAT");
    auto& g = app.globals();
    auto& con = app.console();
    xb::Workspace& ws = workspace(app);
    Editor e{app, is_new, "", z, s};
    if (is_new) {
        if (!_dbfnam(app, g._fnwin, 6, 13, e._dateiname)) return true;
        e.structure = scratch_table_for(app, e.structure, {e._dateiname}, false);
        // Noted before the file exists and forgotten only after del succeeds, so a run cut short
        // leaves the name on record.
        note_scratch_file(app, xb::cp437_upper_text(g._dir + e.structure));
        _aktdbfdat(app, g._fmenline, 0);
        freigabe(app);
        ws.select(1);
        create_(app, g._dir + e.structure, "");
        usenet(app, g._dir + e.structure, false);
        e.append_row();
        ws.current().put("FIELD_DEC", xb::Value::number(0));
    } else {
        e._dateiname = g.dateiname;
        e.structure = scratch_table_for(app, e.structure, {g.dateiname}, false);
        note_scratch_file(app, xb::cp437_upper_text(g._dir + e.structure));
        // The field list is copied out first, as close_databases ends the area it comes from.
        std::vector<xb::FieldInfo> fields = ws.current().structure();
        close_databases(app);
        create_(app, g._dir + e.structure, "");
        usenet(app, g._dir + e.structure, false);
        for (const auto& f : fields) {
            appendnet(app);
            ws.current().put("FIELD_NAME", xb::Value::chr(f.name));
            ws.current().put("FIELD_TYPE", xb::Value::chr(std::string(1, f.type)));
            ws.current().put("FIELD_LEN", xb::Value::number(f.length));
            ws.current().put("FIELD_DEC", xb::Value::number(f.decimals));
        }
        ws.current().go_top();
    }

    std::string old_colour = con.set_color(colour);
    draw_window(app, e, colour);
    native::mouseon(app);
    // Old keystrokes are dropped before Enter is queued. It opens the name cell of a new table; in
    // a changed one the name is fixed and nothing opens.
    con.clear_typeahead();
    push(app, {key::enter});
    app.rt().settings().deleted = true;

    // Runs after the grid and after an error in it. The structure table is closed here before del
    // erases its file.
    auto finish = [&] {
        clear_hot_spots(app);
        app.rt().settings().deleted = false;
        if (!e.image_restored) rest_scree(app, z, s, z + 11, s + 35, e.image);
        con.set_color(old_colour);
        // The structure table may still be open (an error on the way).
        for (int i = 1; i <= xb::Workspace::kAreas; ++i)
            if (ws.area(i).used() && ws.area(i).alias() == table_alias_of(e.structure)) ws.area(i).close();
        if (del(app, g._dir + e.structure)) forget_scratch_file(app, xb::cp437_upper_text(g._dir + e.structure));
    };
    try {
        std::vector<std::string> columns(std::begin(kColumns), std::end(kColumns));
        // Named first: clang 14 crashes on a braced list that mixes plain
        // literals with the CP437 literal.
        const std::string length_heading = "Länge"_cp;
        std::vector<std::string> headings = {"Feldname", "Typ", length_heading, "Dez"};
        xb::dbedit(app.rt(), ws.current(), app.rt(), z + 2, s + 1, z + 9, s + 32, columns,
                   [&e](int mode, int column) { return e.strubrowse(mode, column); }, {}, headings);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (table_open(app)) {
        _aktdbfdat(app, g._fmenline, 1);
        set_table_open_enabling(app);
        g._relok = false;
    } else {
        g.dateiname.clear();
        _aktdbfdat(app, g._fmenline, 0);
    }
    return true;
}

void proz1_6(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ1_6");
    app.globals()._proz_ = "P1_5";
    stru_creat(app, true, 6, 13, app.globals()._fnwin);
}

// Needs an open table: stru_creat takes the fields from the current area and the name from
// dateiname.
void proz1_7(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ1_7");
    app.globals()._proz_ = "P1_6";
    stru_creat(app, false, 6, 13, app.globals()._fnwin);
}


}  // namespace karteo
