/*
 * Runs the full-screen table browser: dbfbrowse() paints the window, fills a BrowseState and hands
 * control to DBEDIT, which calls fktbrowse() back for each event. That function sends keys on to
 * the search, the cell entry or the mouse code, and its result steers DBEDIT in the usual way: 0
 * leaves, 1 goes on, 2 goes on with the data read afresh. Steps that need DBEDIT's own cursor
 * movement are queued as keystrokes and happen after the return. The BrowseState lives for one
 * browse and carries the append and scroll modes from one call to the next.
 */
#include "browse/browser.h"

#include "app/relation.h"
#include "runtime/console/keys.h"
#include "runtime/value/text.h"

#include <algorithm>

#include "browse/memo_editor.h"
#include "runtime/db/workspace.h"
#include "runtime/forms/dbedit.h"
#include "runtime/forms/read.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "ui/menu_choice.h"
#include "ui/status.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "tables/validation_rules.h"
#include "ui/layout.h"
#include "ui/message_box.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/window.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Seconds mouse_click() waits between two records while a scroll arrow is held.
constexpr double kScrollRepeatSeconds = 0.1;

// Queues keys for DBEDIT to read once the current callback has returned. Each code is cut to one
// byte, so only codes from 0 to 255 arrive unchanged.
void keyboard(App& app, std::initializer_list<int> keys) {
    std::string bytes;
    for (int k : keys) bytes += static_cast<char>(static_cast<unsigned char>(k));
    app.console().keyboard(bytes);
}

// The marker field is ten characters wide. Callers pad their texts to that width, so that a new
// one fully covers the last.
void marker(App& app, BrowseState& st, const std::string& text) {
    app.console().say(st.g.marker_row(), st.g.marker_col(), text);
}



// The field the grid column shows (1-based column), -1 when none.
int column_field(App& app, const BrowseState& st, int column) {
    // DBEDIT counts columns from 1, the vector from 0. The name is looked up in the current area
    // only; column_cell() is the one that follows a relation.
    if (column < 1 || column > static_cast<int>(st._dbffeld.size())) return -1;
    return workspace(app).current().field_index(st._dbffeld[static_cast<std::size_t>(column - 1)]);
}

// The area and field a grid column edits: a column of the related table
// (a relation's "Kunden->Name") edits the child record the relation points
// at.
FieldRef column_cell(App& app, const BrowseState& st, int column) {
    if (column < 1 || column > static_cast<int>(st._dbffeld.size())) return {};
    return resolve_field(app, st._dbffeld[static_cast<std::size_t>(column - 1)]);
}

// ---- the column search (S, s, Alt-S) ---------------------------------------

bool values_equal(const xb::Value& a, const xb::Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        // Rounding to 8 decimals hides binary noise: a stored 0.3 equals a computed 0.1 + 0.2.
        case xb::Type::N: return xb::round_half_away(a.number_value(), 8) == xb::round_half_away(b.number_value(), 8);
        case xb::Type::D: return a.julian() == b.julian();
        case xb::Type::L: return a.logical_value() == b.logical_value();
        default: return a.text() == b.text();
    }
}

// One record's verdict for the entry: the S search on a character column is
// a prefix search of the trimmed entry in the trimmed content, Alt-S a
// case-blind substring search; other types compare equal.
bool record_matches(const xb::Value& field, const xb::Value& entry, bool substring) {
    if (field.type() == xb::Type::C) {
        if (substring) {
            // Alt-S finds "mei" in "Obermeier". A blank entry trims to nothing and matches every
            // record, here as in the prefix search below.
            std::string needle = xb::upper(xb::alltrim(entry.text()));
            return xb::upper(field.text()).find(needle) != std::string::npos;
        }
        // Case counts in this branch: "Mei" finds "Meier" but neither "meier" nor "Obermeier".
        std::string content = xb::alltrim(field.text());
        std::string prefix = xb::alltrim(entry.text());
        return content.compare(0, prefix.size(), prefix) == 0 && prefix.size() <= content.size();
    }
    return values_equal(field, entry);
}

// Asks for a value and moves the record pointer to the next record whose column matches it. The
// scan begins after the current record, so repeating the same search steps to the next hit. Only
// fields of the current area can be searched; for another column the function returns at once.
int search_column(App& app, BrowseState& st, int column, int key) {
    auto& g = app.globals();
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    int index = column_field(app, st, column);
    if (index < 0) return 1;
    const xb::FieldInfo& f = area.field(index);
    // The last argument is the room left for the entry: grid columns 4 to 73 give 73 - 4 - 34 =
    // 35.
    SearchSetup setup = search_setup(f.type, f.length, f.decimals, st.g.sru - st.g.slo - 34);
    if (!setup.searchable) return 2;

    // The entry starts with the field's own type and width, because values_equal() turns down
    // values of different types.
    xb::Value entry;
    switch (f.type) {
        case 'C': entry = xb::Value::chr(std::string(static_cast<std::size_t>(f.length), ' ')); break;
        case 'N': entry = xb::Value::number(0, f.length, f.decimals); break;
        case 'D': entry = xb::Value::date(0); break;
        default: entry = xb::Value::logical(true); break;
    }
    const int top = st.g.zlo + 6, left = st.g.slo + 6;
    // The window moves the close-box hot spot to its own corner; the
    // browser's must count again once the window is gone.
    const auto hot_spots = g._mpos;
    std::string image = fenster(app, top, left, top + 3, left + setup.width, g._fnwin, g._rtyp[4], true);
    con.set_cursor(true);
    _fktclear(app);
    xb::GetList gets(app.rt());
    gets.say_get(st.g.zlo + 7, st.g.slo + 8, setup.prompt, entry, "_SUCHWERT", setup.picture);
    bind_mouse_key(app, MouseHandler::Dbed);
    // This has to follow _fktclear(), which has just bound F1 to ending the entry.
    bind_f1(app);
    native::setmrc(app, top, left);
    int last = gets.read();
    unbind_mouse_key(app);
    _fktleer(app);
    con.set_cursor(false);
    // The screen and the hot spots go back before the Esc test, so a cancelled search leaves the
    // browser as it was too.
    rest_scree(app, top, left, top + 3, left + setup.width, image);
    g._mpos = hot_spots;
    if (last == xb::key::esc) return 2;

    const bool substring = f.type == 'C' && key == xb::key::alt_s;
    bool exact = app.rt().settings().exact;
    if (f.type == 'C' && !substring) app.rt().settings().exact = false;
    bool first_pass = true;
    for (;;) {
        // Taken anew on each pass. When a pass finds nothing, the pointer returns to where that
        // pass began: the old record the first time, the top of the table after that.
        std::uint32_t remembered = area.recno();
        WinData searching = show_notice(app, {"Die Suche läuft gerade ..."_cp});
        bool hit = false;
        // Only the first pass steps off the current record. After go_top() the top record itself
        // must be tested, so the second pass starts without a skip.
        if (first_pass) area.skip(1);
        for (; !area.eof(); area.skip(1)) {
            if (record_matches(area.get(index), entry, substring)) {
                hit = true;
                break;
            }
            con.tick();
        }
        rest_scree(app, searching);
        if (hit) break;
        area.go_to(remembered);
        con.tone(100, 3);
        if (!ask(app,
                 {"Die Suche beginnend von der momentanen Position",
                  "war erfolglos! Soll nun die Suche am Anfang der",
                  "aktuellen Datei fortgesetzt werden?"},
                 {" ^Ja ", " ^Abbrechen "})
                 .is('J'))
            break;
        area.go_top();
        first_pass = false;
    }
    app.rt().settings().exact = exact;
    return 1;
}

// ---- cell editing (Enter) -----------------------------------------------

int edit_cell(App& app, BrowseState& st, int column) {
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    // In append mode the pointer can stand past the last record; a record must exist there before
    // a field can be written.
    if (st._einfueg && area.eof()) {
        appendnet(app);
        write_through(app);
    }
    const FieldRef cell = column_cell(app, st, column);
    if (!cell.area || cell.index < 0) return 2;
    xb::WorkArea& target = *cell.area;
    const int index = cell.index;
    const xb::FieldInfo& f = target.field(index);
    if (f.type == 'M') return 2;

    xb::Value value = target.get(index);
    // The picture copies the shape of the formatted value: 12.5 in a field of 8 with 2 decimals
    // reads "   12.50" and gives 99999.99.
    std::string str_form = f.type == 'N' ? xb::format_number(value.number_value(), f.length, f.decimals) : "";
    std::string picture = cell_picture(f.type, f.length, str_form, st.g.sru - st.g.slo + 1);
    // The cursor stands on the cell DBEDIT is showing. Its place is read before the entry can move
    // it.
    const int row = con.row(), col = con.col();

    con.set_cursor(true);
    _fktclear(app);
    bind_mouse_key(app, MouseHandler::Dbed);
    bind_f1(app);
    xb::GetList gets(app.rt());
    gets.get(row, col, value, f.name, picture);
    int last = gets.read();
    bool changed = xb::updated(app.rt());
    unbind_mouse_key(app);
    _fktleer(app);
    bind_f1(app);
    con.set_cursor(false);

    // Esc or an unchanged value writes nothing and ends append mode.
    if (last != xb::key::esc && changed) {
        if (&target != &area) {
            // A child column of a parent record without a child record: the
            // child gets a record with the parent's key value.
            if (target.eof()) {
                // One name serves both areas: the key is read from the parent here and stored
                // under the same name in the child.
                const std::string key = app.globals()._relfeld;
                const xb::Value key_value = area.get(key);
                const int parent_area = workspace(app).current_number();
                // appendnet() is given no area, so the child has to be current while it runs. The
                // parent is selected again afterwards because the browse works on it.
                workspace(app).select(target.number());
                appendnet(app);
                target.put(key, key_value);
                workspace(app).select(parent_area);
            }
            target.put(index, value);
            target.flush();
            area.go_to(area.recno());  // the relation finds the child record again
        } else {
            target.put(index, value);
        }
        write_through(app);
    } else {
        st._einfueg = false;
    }
    // A value in the first field of a new record switches from _einfueg to _feldneu, which leads
    // the entry through the other columns. If that field is left unchanged, the run does not
    // start.
    if (st._einfueg) {
        st._feldneu = true;
        st._einfueg = false;
        keyboard(app, {xb::key::right, xb::key::enter});
    }
    // Right and Enter bring edit_cell() back for the next column. With ten columns, the first nine
    // queue the keys and the tenth ends the run.
    if (st._feldneu && column < static_cast<int>(st._dbffeld.size()))
        keyboard(app, {xb::key::right, xb::key::enter});
    else
        st._feldneu = false;
    return 2;
}

// ---- mouse (mode 4, key 255) ------------------------------------------------

int mouse_click(App& app, BrowseState& st) {
    // Tests the click against the window's parts in turn: the column triangles, the close box, the
    // scroll bar, then the grid. A triangle or the close box returns at once; the others move the
    // record pointer and end in dbscreen(), so that the thumb and the status text follow.
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    native::mouseon(app);
    // A held scroll arrow steps one record per repeat interval and stops
    // at the release (which only a wait for input can see).
    const bool repeat = st.scroll_repeat;
    // Cleared before any test, so a repeat goes on only if an arrow branch below sets it again.
    st.scroll_repeat = false;
    if (!native::meventbut(app, 1)) return 1;
    if (repeat && !con.mouse_held(xb::mouse_button::left, kScrollRepeatSeconds)) return 1;
    const int r = native::meventrow(app), c = native::meventcol(app);
    // The cursor row marks the current record; the grid branch measures the click from it.
    const int cell_row = con.row();
    const BrowseLayout& g = st.g;
    if (r == g.triangle_row() && c == g.left_triangle_col()) {
        keyboard(app, {xb::key::left});
        return 2;
    }
    if (r == g.triangle_row() && c == g.right_triangle_col()) {
        keyboard(app, {xb::key::right});
        return 2;
    }
    if (r == g.close_row() && c == g.close_col()) return 0;
    if (c == g.scroll_col() && r >= g.first_data_row() && r <= g.zru) {
        if (r == g.first_data_row()) {
            area.skip(-1);
            // At the table's start the click becomes a real Up key, which leaves the handling of
            // that limit to DBEDIT.
            if (area.bof()) {
                keyboard(app, {xb::key::up});
            } else if (native::mbutton(app, 1)) {
                // The queued mouse key leads back into this function, where the flag makes it wait
                // one interval and check the button before the next step.
                st.scroll_repeat = true;
                keyboard(app, {xb::key::mouse});
            }
        } else if (r == g.zru) {
            area.skip(1);
            if (area.eof()) {
                keyboard(app, {xb::key::down});
            } else if (native::mbutton(app, 1)) {
                st.scroll_repeat = true;
                keyboard(app, {xb::key::mouse});
            }
        } else {
            long target = scroll_click_record(r, g.zlo, g.zru, static_cast<long>(area.lastrec()));
            // On a short table the upper rows give 0; GOTO 0 would leave the
            // pointer past the end, so they mean the first record.
            if (target < 1) {
                area.go_top();
            } else {
                // GOTO ignores a filter while SKIP honours it, so the step forward lands on a
                // visible record. With grid rows 8 to 17 and 100 records, a click on row 13 gives
                // 42 and ends on record 43 when no filter is set.
                area.go_to(static_cast<std::uint32_t>(target));
                area.skip(1);
            }
        }
    } else if (r >= g.first_data_row() && r <= g.zru && c >= g.slo && c <= g.sru) {
        // A click on row 15 with the cursor on row 12 moves three records on; a click above the
        // cursor gives a negative count and moves back.
        area.skip(r - cell_row);
    }
    dbscreen(app, st);
    return 1;
}

}  // namespace

// ---- status display ---------------------------------------------------------

int dbscreen(App& app, BrowseState& st) {
    // Redraws what depends on the record pointer: the scroll bar, the marker and the status text.
    // The pointer itself is not moved, so it can be called after any step.
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    const BrowseLayout& g = st.g;
    const long lastrec = static_cast<long>(area.lastrec());
    const int thumb = thumb_row(static_cast<long>(area.recno()), lastrec, g.zlo, g.zru);
    const std::uint8_t wn = con.attr_of("W/N");
    // The order counts: the arrows go over the track and the thumb goes last, because it shares
    // their cells at both ends. Record 1 of 100 puts it on the upper arrow, the last record on the
    // lower one.
    for (int r = g.first_data_row(); r <= g.zru; ++r) con.say_attr(r, g.scroll_col(), "\xB1", wn);
    con.say_attr(g.first_data_row(), g.scroll_col(), "\x1E", wn);
    con.say_attr(g.zru, g.scroll_col(), "\x1F", wn);
    con.say_attr(thumb, g.scroll_col(), "\x12", wn);

    std::string old = con.set_color(st._farbe2);
    // Ten blanks remove an older marker. The append marker is written second and so wins over the
    // deleted one.
    marker(app, st, area.deleted() ? "<GELÖSCHT>"_cp : std::string(10, ' '));
    if (st._einfueg) marker(app, st, "<ANFÜGEN> "_cp);
    std::string status = browse_status_text(static_cast<long>(area.recno()), lastrec,
                                            app.globals()._filteron,
                                            static_cast<long>(app.globals()._anzfilter));
    // A shorter text than the last one gives the frame line back.
    if (static_cast<int>(status.size()) < st.last_status_length) {
        // The cell left of the text still holds the frame character, which serves as the filler.
        char frame = static_cast<char>(con.cell(g.status_row(), g.status_col() - 1).ch);
        status.resize(static_cast<std::size_t>(st.last_status_length), frame);
    }
    // The padded length is kept, so it never shrinks during a browse and the longest text so far
    // stays covered.
    st.last_status_length = static_cast<int>(status.size());
    con.say(g.status_row(), g.status_col(), status);
    con.set_color(old);
    return 0;
}

// ---- key bindings of cell editing ----------------------------------------------

void _fktclear(App& app) {
    auto& con = app.console();
    // Ends the running entry. The lambda is kept by the console after this function returns, so it
    // holds only the application.
    auto end_entry = [&app](const xb::KeyCall&) { xb::clear_gets(app.rt()); };
    for (int key : {xb::key::f1, xb::key::up, xb::key::down, xb::key::f2, xb::key::f3, xb::key::f4, xb::key::f5,
                    xb::key::f6, xb::key::f7, xb::key::f8})
        con.set_key(key, "CLEAR_GETS", end_entry);
    // During an entry Ins switches between insert and overwrite; in the browse it appends a
    // record. _fktleer() therefore has to follow once the entry is over.
    con.set_key(xb::key::ins, "INSERT", [&app](const xb::KeyCall&) {
        app.rt().settings().insert = !app.rt().settings().insert;
    });
}

void _fktleer(App& app) {
    auto& con = app.console();
    // F1 is bound anew instead of cleared, because help stays available in the browse.
    bind_f1(app);
    for (int key : {xb::key::up, xb::key::down, xb::key::ins, xb::key::f2, xb::key::f3, xb::key::f4, xb::key::f5,
                    xb::key::f6, xb::key::f7, xb::key::f8})
        con.clear_key(key);
}

// ---- the user function ---------------------------------------------------------

int fktbrowse(App& app, BrowseState& st, int mode, int column) {
    xb::Proc p(app.rt(), "FKTBROWSE");
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    const std::uint8_t wn = con.attr_of("W/N");
    // DBEDIT's modes: 0 is idle, 1 a move above the first record, 2 a move past the last, 3 an
    // empty table. Anything else is a key and is handled below the switch.
    switch (mode) {
        case 0:
            dbscreen(app, st);
            return 1;
        case 1:
            dbscreen(app, st);
            con.tone(100, 2);
            // Written after dbscreen(), which blanks the marker. It stays for one second or until
            // a key is pressed.
            marker(app, st, "     <BOF>");
            con.say_attr(st.g.first_data_row(), st.g.scroll_col(), "\x1F", wn);
            con.inkey(1.0);
            area.go_top();
            marker(app, st, std::string(10, ' '));
            st._einfueg = st._feldneu = false;
            dbscreen(app, st);
            // Keys piled up during the wait are dropped, or a held Up would run into the same
            // message again.
            con.clear_typeahead();
            return 1;
        case 2:
            con.tone(100, 2);
            marker(app, st, "     <EOF>");
            con.say_attr(st.g.zru, st.g.scroll_col(), "\x1E", wn);
            con.inkey(1.0);
            marker(app, st, std::string(10, ' '));
            st._einfueg = st._feldneu = false;
            dbscreen(app, st);
            con.clear_typeahead();
            return 1;
        case 3:
            // Down on an empty table means a first record is wanted, so it is turned into Ins.
            // dbfbrowse() queues that Down itself when it opens a table without records.
            if (st._edit && con.last_key() == xb::key::down)
                keyboard(app, {xb::key::ins});
            else
                dbscreen(app, st);
            marker(app, st, "     <EOF>");
            return 1;
        default: break;
    }

    const int key = con.last_key();
    switch (key) {
        case xb::key::mouse: return mouse_click(app, st);
        case xb::key::esc: return 0;
        case xb::key::del:
            if (!st._edit || area.bof() || area.eof()) return 1;
            // Del works as a switch: a deleted record is recalled without a question, while
            // deleting asks first and only "Ja" carries it out.
            if (area.deleted()) {
                area.recall_record();
                write_through(app);
                area.skip(1);
            } else {
                native::mouseoff(app);
                con.tone(100, 2);
                if (ask(app, {"Wollen Sie den aktuellen Datensatz wirklich löschen?"_cp},
                        {" ^Ja ", " ^Nein ", " ^Abbrechen "})
                        .is('J')) {
                    area.delete_record();
                    write_through(app);
                    area.skip(1);
                }
            }
            keyboard(app, {xb::key::up, xb::key::down});
            dbscreen(app, st);
            return 1;
        case xb::key::ins:
            if (!st._edit) return 1;
            appendnet(app);
            write_through(app);
            // Ctrl-Home goes to the first column and Enter opens its cell in edit_cell(). The
            // record is already in the table by then.
            keyboard(app, {xb::key::ctrl_home, xb::key::enter});
            st._einfueg = true;
            dbscreen(app, st);
            return 2;
        case 'S':
        case 's':
        case xb::key::alt_s: return search_column(app, st, column, key);
        case xb::key::alt_m: {
            int index = column_field(app, st, column);
            // A column outside the current area has no index here and passes an empty name.
            _lookmemo(app, index >= 0 ? area.field(index).name : std::string());
            return 1;
        }
        case xb::key::enter:
            if (!st._edit) return 1;
            return edit_cell(app, st, column);
        default: return 1;
    }
}

// ---- the browse ----------------------------------------------------------------

bool dbfbrowse(App& app, int top, int left, int bottom, int right, const std::string& colour, bool edit,
               bool shadow, const BrowseHints* hints) {
    // Returns false, with nothing painted, when no table is open or a field name is refused;
    // otherwise true once the user has left the browser.
    xb::Proc p(app.rt(), "DBFBROWSE");
    auto& gl = app.globals();
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    if (!area.used()) return false;
    area.go_top();

    BrowseState st;
    st._edit = edit;
    st._zeigfkt = hints != nullptr;
    st._farbe2 = colour;
    // With a relation the columns are the combined field list: the
    // parent's fields, then the child's through the relation.
    const std::vector<RelField> columns = field_list(app);
    for (const RelField& column : columns) {
        const std::string& name = column.name;
        // Checked before the screen is saved and painted, so this way out has nothing to restore.
        if (name.find('\xE1') != std::string::npos) {  // "ß"
            con.tone(100, 1);
            notice(app, {"Die aktuelle Tabelle besitzt einen nicht gültigen"_cp,
                         "Feldnamen (" + xb::upper(name) + "). Ändern Sie das 'ß' in"_cp,
                         "ein 'ss' um und wählen diesen Menüpunkt erneut an!"_cp});
            return false;
        }
        st._dbffeld.push_back(name);
        // Child names are already in display form; browse_heading() would turn "Kunden->Name" into
        // "Kunden->name".
        st._fname.push_back(column.child ? name : browse_heading(name));
    }

    // Every caller draws the window with a shadow; without one the frame
    // takes the whole rectangle.
    st.g = browse_layout(top, left, shadow ? bottom : bottom + 1, shadow ? right : right + 1, st._zeigfkt);
    const BrowseLayout& g = st.g;
    std::string old_colour = con.color();
    // Saved before the shadow and the frames are painted, and over the whole rectangle including
    // the shadow, so that the restore at the end removes everything.
    std::string image = save_scree(app, top, left, bottom, right);
    native::mouseoff(app);
    if (shadow) native::att(app, top + 1, left + 1, bottom, right, 8);
    con.set_color(colour);
    // The string holds two frames in a row: nine characters for the heading box, the rest for the
    // grid. A string of nine or fewer serves both.
    const std::string& frames = gl._rtypd[1];
    const std::string head_frame = frames.substr(0, 9);
    const std::string body_frame = frames.size() > 9 ? frames.substr(9) : frames;
    // The boxes share edges, so later ones draw over earlier ones. For the window at 5, 3 the
    // heading takes rows 5 to 7, the grid rows 7 to 18, and the scroll bar starts at row 9.
    con.box(g.t, g.l, g.t + 2, g.frame_right, head_frame);
    con.box(g.t + 2, g.l, g.grid_bottom_frame, g.frame_right, body_frame);
    con.box(g.t + 4, g.frame_right - 2, g.grid_bottom_frame, g.frame_right, "╤═╡│╛═╧│░"_cp);
    con.say(g.t + 4, g.l, "\xC6");
    con.say(g.t, g.l, "\xFE");
    if (hints) {
        con.box(g.grid_bottom_frame, g.l, g.frame_bottom, g.frame_right, "├─┤│╛═╘│ "_cp);
        con.say(g.grid_bottom_frame, g.frame_right - 2, "\xC1");
        for (std::size_t i = 0; i < hints->texts.size() && i < hints->columns.size(); ++i)
            showfkt(app, g.hint_row(), hints->columns[i], hints->key_colour, hints->text_colour, hints->texts[i]);
    }
    con.say(g.triangle_row(), g.left_triangle_col(), "\x11");
    con.say(g.triangle_row(), g.right_triangle_col(), "\x10");
    con.say(g.title_row(), g.title_col(), "DATEI: " + xb::upper(area.alias()) + ".DBF");
    native::mouseon(app);

    // The buffer has to be emptied before the Down is queued, or that key would be lost as well.
    con.clear_typeahead();
    if (area.lastrec() == 0) keyboard(app, {xb::key::down});
    // All hot spots are switched off first; then 1 and 2 get the row and column of the close box,
    // the window's upper left corner.
    gl._mpos.fill(-1);
    gl._mpos[1] = g.zlo - 3;
    gl._mpos[2] = g.slo - 1;
    native::setmrc(app, gl._mpos[1] - 1, gl._mpos[2]);

    // Control stays in this call until fktbrowse() returns 0, so the lambda may hold the local
    // state by reference.
    xb::dbedit(app.rt(), area, app.rt(), g.zlo, g.slo, g.zru, g.sru, st._dbffeld,
               [&](int mode, int column) { return fktbrowse(app, st, mode, column); }, {}, st._fname,
               "<defekt>");

    // The mouse pointer is hidden while the old screen is put back, so that no trace of it stays
    // behind.
    native::mouseoff(app);
    rest_scree(app, top, left, bottom, right, image);
    con.set_color(old_colour);
    native::mouseon(app);
    return true;
}

void proz2_1(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ2_1");
    auto& g = app.globals();
    g._proz_ = "P2_1";
    BrowseHints hints{{8, 31, 53},
                      {"<EINFG>~-Satz einf.", "<ENTF>~-Satz entf.", "<ALT+S>/<S>~-Suche"},
                      g._fbrowse,
                      g._fnwin};
    // Passing hints costs the grid two rows: data rows 10 to 17 remain, eight records at a time.
    dbfbrowse(app, 5, 3, 21, 77, g._fnwin, true, true, &hints);
}

}  // namespace karteo
