#include "browse/record_form.h"
#include "runtime/console/keys.h"

#include <optional>
#include <vector>

#include "browse/memo_editor.h"
#include "browse/record_form_rules.h"
#include "runtime/db/workspace.h"
#include "runtime/forms/read.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/action_table.h"
#include "app/enabling.h"
#include "app/relation.h"
#include "ui/menu_choice.h"
#include "ui/status.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

namespace key = xb::key;



// The record-number question of change mode; 0 on Esc.
long ask_record_number(App& app, const std::string& colour, int row, int col) {
    auto& g = app.globals();
    auto& con = app.console();
    xb::WorkArea& area = workspace(app).current();
    const long count = static_cast<long>(area.lastrec());
    std::string saved = fenster(app, row, col, row + 3, col + 33, colour, g._rtyp[4], true);
    con.say(row + 2, col + 7, "[" + std::to_string(count) + " Sätze verfügbar]"_cp);
    con.set_cursor(true);
    bind_mouse_key(app, MouseHandler::Proz);
    xb::Value number = xb::Value::number(1, 6, 0);
    xb::GetList gets(app.rt());
    gets.say_get(row + 1, col + 2, "Gewünschter Datensatz:"_cp, number, "_RECNR", "@B 999999", [&] {
        double n = number.number_value();
        return n >= 1 && n <= static_cast<double>(count);
    });
    native::setmrc(app, row, col);
    int last = gets.read();
    clear_hot_spots(app);
    unbind_mouse_key(app);
    con.set_cursor(false);
    rest_scree(app, row, col, row + 3, col + 33, saved);
    if (last == key::esc) return 0;
    return static_cast<long>(number.number_value());
}

// PgUp, PgDn and Del of change mode: the next record to show.
void move_in_change_mode(App& app, int pressed) {
    xb::WorkArea& area = workspace(app).current();
    if (pressed == key::del) {
        area.delete_record();
        write_through(app);
    }
    if (pressed == key::pgup) {
        area.skip(-1);
        if (area.bof()) {
            app.console().tone(100, 1);
            area.go_top();
        }
    } else {
        area.skip(1);
        if (area.eof()) {
            app.console().tone(100, 1);
            area.go_bottom();
        }
    }
}

// Only Enter on the last field stores the form; cursor and paging keys
// leave it unstored.
bool stores_form(int last) { return last == key::enter; }

// Removes the function-key bar entries the form added, by their slots.
void remove_hints(App& app, const std::vector<std::string>& hints) {
    auto& keys = app.globals()._fktkeys;
    for (int i = 8; i >= 1; --i)
        for (const auto& h : hints)
            if (keys[i] == h) {
                fktzeile(app, i, "");
                break;
            }
}

// The form's field list: the table's fields or, under a relation, the
// combined list, whose fields of the related table (_RANZ1 + 1 .. _RANZ)
// are read from and stored into the child record the relation points at.
struct FormFields {
    std::vector<xb::FieldInfo> fields;  // listed name ("Kundnr", "Kunden->Name"), type, length, decimals
    std::vector<FieldRef> refs;         // where each one is read and stored
    std::vector<bool> child;            // a field of the related table
};

FormFields form_fields(App& app) {
    FormFields out;
    for (const RelField& f : field_list(app)) {
        out.fields.push_back({f.name, f.type, f.length, f.decimals, 0});
        out.refs.push_back(resolve_field(app, f.name));
        out.child.push_back(f.child);
    }
    return out;
}

struct Form {
    App& app;
    std::string colour;
    int row, col;
    bool change;
    bool relation;                      // _RELOK when the form opened
    std::vector<xb::FieldInfo> fields;
    std::vector<FieldRef> refs;
    std::vector<bool> child;
    std::vector<xb::Value> seek;        // _SEEK: the entry values
    std::vector<std::string> memos;     // the memo text each memo row edits
    xb::Value memojn = xb::Value::logical(true);  // _MEMOJN, shared by every memo row
    bool firstmemo = true;              // _FIRSTMEMO
    long shown_recno = 0;

    // Appends the new record of an append form once; from then on it is
    // in the file.
    void append_once() {
        if (!change && firstmemo) {
            appendnet(app);
            write_through(app);
            firstmemo = false;
        }
    }

    // _MEMOTEST for the memo row of field i. The key that left the row
    // stays the form's last key: the editor's own keys must not decide
    // whether the form is stored.
    bool memotest(int i) {
        const int leaving_key = app.console().last_key();
        append_once();
        MemoContext memo;
        memo._memo = memos[static_cast<std::size_t>(i)];
        memo._fn = fields[static_cast<std::size_t>(i)].name;
        _memoinput(app, memo, memojn.logical_value());
        // The memo editor wrote a saved text through itself.
        if (memo._speich) memos[static_cast<std::size_t>(i)] = memo._memo;
        app.console().set_last_key(leaving_key);
        return true;
    }

    // Fills the entries of fields [first, last) from the record (change
    // mode) or with the start values (append mode).
    void load_page(int first, int last) {
        for (int i = first; i < last; ++i) {
            const auto& f = fields[static_cast<std::size_t>(i)];
            auto k = static_cast<std::size_t>(i);
            const FieldRef& r = refs[k];
            const bool readable = change && r.area && r.index >= 0 && r.area->used();
            if (f.type == 'M') {
                memojn = xb::Value::logical(true);
                memos[k] = readable ? r.area->memo(r.index) : new_memo_text();
                seek[k] = xb::Value::logical(true);
            } else {
                seek[k] = readable ? r.area->get(r.index) : form_start_value(f);
            }
        }
    }

    // One page; returns the key that ended it. image receives the window's
    // saved screen.
    int run_page(int first, int last, std::string& image, PageLayout& layout) {
        auto& g = app.globals();
        auto& con = app.console();
        load_page(first, last);
        layout = page_layout(fields, first, last, row, col, relation);
        const int left = layout.left;
        image = fenster(app, row, left, layout.bottom, layout.right, colour, g._rtyp[4], true);
        con.say(layout.bottom, left + 2, record_marker(shown_recno, layout));
        xb::GetList gets(app.rt());
        for (int i = first; i < last; ++i) {
            const auto& f = fields[static_cast<std::size_t>(i)];
            const int r = row + 1 + (i - first);
            std::string label = form_label(f.name, layout.longest);
            if (f.type == 'M' && relation) {
                con.say(r, left + 2, label + kMemoRowText);
            } else if (f.type == 'M') {
                gets.say_get(r, left + 2, label, memojn, "_MEMOJN", "L", [this, i] { return memotest(i); });
            } else {
                gets.say_get(r, left + 2, label, seek[static_cast<std::size_t>(i)], "_SEEK", form_picture(f));
            }
        }
        con.set_cursor(true);
        bind_mouse_key(app, MouseHandler::Proz);
        native::setmrc(app, row, left);
        int last_key = gets.read();
        clear_hot_spots(app);
        unbind_mouse_key(app);
        con.set_cursor(false);
        con.clear_typeahead();
        return last_key;
    }

    // Fields 1 .. _RANZ1 (the table's own; memo fields are written by the
    // memo editor) into the current record, then the related table's.
    void store() {
        append_once();
        xb::WorkArea& area = workspace(app).current();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!child[i] && fields[i].type != 'M' && refs[i].index >= 0) area.put(refs[i].index, seek[i]);
        write_through(app);
        if (relation) store_child(area);
    }

    // Fields _RANZ1 + 1 .. _RANZ into the related table: a new form gets a
    // new child record, a changed one a new record only where the relation
    // found none; a new child record takes the key value of the parent's
    // _RELFELD, so the relation finds it. An existing child record keeps
    // its key: several parent records may share it. The parent is moved
    // onto its record again afterwards, which positions the relation on
    // the record just stored.
    void store_child(xb::WorkArea& parent) {
        auto& g = app.globals();
        xb::Workspace& ws = workspace(app);
        xb::WorkArea* target = nullptr;
        for (std::size_t i = 0; i < fields.size() && !target; ++i)
            if (child[i] && refs[i].area && refs[i].area->used()) target = refs[i].area;
        if (!target || target == &parent) return;
        const xb::Value key = parent.get(g._relfeld);
        const int parent_area = ws.current_number();
        ws.select(target->number());
        try {
            if (!change || target->eof()) {
                appendnet(app);
                target->put(g._relfeld, key);
            }
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (child[i] && fields[i].type != 'M' && refs[i].index >= 0) target->put(refs[i].index, seek[i]);
            write_through(app);
        } catch (...) {
            ws.select(parent_area);
            throw;
        }
        ws.select(parent_area);
        parent.go_to(parent.recno());
    }
};

}  // namespace

bool anfuegen(App& app, const std::string& colour, int row, int col, bool change) {
    xb::Proc p(app.rt(), "ANFUEGEN");
    auto& g = app.globals();
    auto& con = app.console();
    xb::Workspace& ws = workspace(app);
    xb::WorkArea& area = ws.current();
    std::string old_colour = con.color();
    area.go_top();
    con.set_color(colour);

    FormFields list = form_fields(app);
    Form form{app, colour, row, col, change, g._relok, std::move(list.fields), std::move(list.refs),
              std::move(list.child), {}, {}};
    form.seek.resize(form.fields.size());
    form.memos.resize(form.fields.size());
    const auto pages = form_pages(static_cast<int>(form.fields.size()));
    if (pages.empty()) {
        con.set_color(old_colour);
        return true;
    }

    std::string keys = con.save_keys();
    if (change) {
        con.set_key(key::esc, "ESCDRUCK", [&app](const xb::KeyCall&) { escdruck(app); });
        long recnr = ask_record_number(app, colour, row, col);
        if (recnr == 0) {
            con.set_color(old_colour);
            con.restore_keys(keys);
            return true;
        }
        area.go_to(static_cast<std::uint32_t>(recnr));
        for (int k : {key::pgup, key::pgdn, key::del})
            con.set_key(k, "ESCDRUCK", [&app](const xb::KeyCall&) { escdruck(app); });
        g._proz_ = "P2_3B";
    }
    app.rt().settings().deleted = true;
    const std::vector<std::string> hints = {"PG-UP/PG-DOWN~-Blättern"_cp, "ENTF~-Löschen"_cp};
    if (change)
        for (const auto& h : hints) fktzeile(app, 0, h);

    std::optional<std::pair<std::string, PageLayout>> open_window;
    auto close_window = [&] {
        if (open_window) rest_scree(app, row, open_window->second.left, open_window->second.bottom,
                                    open_window->second.right, open_window->first);
        open_window.reset();
    };
    try {
        for (;;) {  // one form a pass
            form.firstmemo = true;
            form.shown_recno = change ? static_cast<long>(area.recno()) : static_cast<long>(area.lastrec()) + 1;
            int last = 0;
            bool moved = false;
            for (std::size_t page = 0; page < pages.size(); ++page) {
                close_window();
                std::string image;
                PageLayout layout;
                last = form.run_page(pages[page].first, pages[page].second, image, layout);
                open_window = std::make_pair(std::move(image), layout);
                const bool paging = change && (last == key::pgup || last == key::pgdn || last == key::del);
                if (last == key::esc) break;
                if (paging) {
                    move_in_change_mode(app, last);
                    moved = true;
                    break;
                }
            }
            close_window();
            if (moved) continue;
            if (last == key::esc) break;
            if (stores_form(last)) form.store();
            if (change) area.go_to(area.recno());
        }
    } catch (...) {
        close_window();
        if (change) remove_hints(app, hints);
        app.rt().settings().deleted = false;
        con.restore_keys(keys);
        con.set_color(old_colour);
        throw;
    }
    if (change) remove_hints(app, hints);
    con.set_color(old_colour);
    con.restore_keys(keys);
    app.rt().settings().deleted = false;
    return true;
}

void proz2_2(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ2_2");
    app.globals()._proz_ = "P2_2";
    anfuegen(app, app.globals()._fnwin, 8, 25, false);
}

void proz2_3(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ2_3");
    app.globals()._proz_ = "P2_3A";
    anfuegen(app, app.globals()._fnwin, 8, 25, true);
}


}  // namespace karteo
