/*
 * Fills one field in the records of the current table with the value of an expression, after
 * trying each value in a scratch table. The dialog reads three lines into the shared
 * ReplaceDialog, and the check that gets the verdict to replace does the whole work while the READ
 * is still running. It then sets filterok, which ends the input loop. An error in the trial or the
 * replacement instead breaks the pass off, and the loop reads the three lines again.
 */
#include "query/replace_dialog.h"

#include "app/engine.h"
#include "app/recovery.h"
#include "query/builder_rules.h"
#include "query/chunked_scan.h"
#include "query/expression_builder.h"
#include "query/filter_rules.h"
#include "query/line_dialog.h"
#include "query/search_rules.h"
#include "runtime/console/keys.h"
#include "runtime/forms/read.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "tables/file_helpers.h"
#include "tables/scratch_names.h"
#include "ui/dialog.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

constexpr int kNameLength = 12, kTextLength = 70;

void bind_ersetzhelp(App& app, ReplaceDialog& d) {
    // The handler keeps a reference to d, so d must live until F1 is bound to something else,
    // which close_line_dialog does.
    app.console().set_key(xb::key::f1, "ERSETZHELP", [&app, &d](const xb::KeyCall&) { ersetzhelp(app, d); });
}

bool refuse(App& app, const std::vector<std::string>& lines) {
    app.console().tone(100, 1);
    notice(app, lines);
    app.console().set_cursor(true);
    return false;
}

// The one-record table the values are tried in: a copy of the target
// field (a memo field tried as text), in the first free work area. Closed
// and erased however the trial ends.
class TrialTable {
public:
    // Named unlike the tables open (the one replaced in, a related one) and
    // the files in _DIR.
    TrialTable(App& app, const xb::FieldInfo& target)
        : app_(app), name_(app.globals()._dir + scratch_table_for(app, "_temp1.dbf", {}, false)) {
        auto& ws = workspace(app);
        const int back = ws.current_number();
        xb::FieldInfo f = target;
        f.offset = 0;
        // A memo field is tried as one character of text, so the scratch table has no memo file
        // that the destructor would have to erase.
        if (f.type == 'M') {
            f.type = 'C';
            f.length = 1;
            f.decimals = 0;
        }
        // Noted before the file is created, so that a creation that fails halfway leaves its name
        // on the list.
        note_scratch_file(app, xb::cp437_upper_text(name_));
        app.rt().guarded([&] {
            ws.create_table(name_, {f});
            ws.select(0);
            area_ = ws.current_number();
            ws.use(name_, xb::UseMode::Exclusive, table_alias_of(name_));
            ws.current().append_blank();
        });
        // Selecting area 0 moved to a free area; the caller's table must be current again before
        // the trial runs over it.
        ws.select(back);
        target_ = table_alias_of(name_) + "->" + f.name;
    }
    ~TrialTable() {
        try {
            auto& ws = workspace(app_);
            if (area_) ws.area(area_).close();
            filesystem(app_).erase(name_);
            forget_scratch_file(app_, xb::cp437_upper_text(name_));
        } catch (...) {
            // Unwinding from the error the trial met: that one counts.
        }
    }
    TrialTable(const TrialTable&) = delete;
    TrialTable& operator=(const TrialTable&) = delete;
    const std::string& target() const { return target_; }

private:
    App& app_;
    std::string name_;
    std::string target_;
    int area_ = 0;
};

// The field the name stands for: a field of the current table, or under a
// relation "alias->field" of the related table.
xb::FieldInfo target_field(App& app, const std::string& name) {
    auto& ws = workspace(app);
    xb::WorkArea* area = &ws.current();
    std::string field = name;
    // "KUNDEN->NAME" splits into the alias KUNDEN and the field NAME; an alias that is not open
    // leaves the current area to be searched.
    const std::size_t arrow = name.find("->");
    if (arrow != std::string::npos) {
        const int n = ws.area_of(xb::alltrim(name.substr(0, arrow)));
        if (n) area = &ws.area(n);
        field = xb::alltrim(name.substr(arrow + 2));
    }
    const int i = area->used() ? area->field_index(field) : -1;
    if (i < 0) {
        // Reported by the engine's REPLACE as it reports any unknown name.
        return xb::FieldInfo{field, 'C', 1, 0, 0};
    }
    return area->field(i);
}

}  // namespace

void ersetzhelp(App& app, ReplaceDialog& d) {
    const BuilderVariant* v = builder_variant("ERSETZHELP");
    const std::string var = xb::readvar(app.rt());
    // The name of the variable being read picks the line; a name other than _ERSETZ1 or _ERSETZ3
    // counts as the second line.
    xb::Value* edited = var == "_ERSETZ1" ? &d.ersetz1 : var == "_ERSETZ3" ? &d.ersetz3 : &d.ersetz2;
    const bool name_line = edited == &d.ersetz1;
    BuilderContext ctx = builder_context(*edited, d.zz1, d.ss1, d.colour3, d.s1);
    ctx.restricted = name_line;
    run_builder(app, *v, ctx);
    *edited = entry_text(ctx.text, name_line ? kNameLength : kTextLength);
    bind_ersetzhelp(app, d);
    bind_stopdir(app);
}

bool vali_replace(App& app, ReplaceDialog& d, int row, const std::string& field, const std::string& value,
                  const std::string& restriction) {
    xb::Proc p(app.rt(), "_VALI");
    auto& g = app.globals();
    auto& rt = app.rt();
    auto& con = app.console();
    const auto line = static_cast<ReplaceLine>(row - d.z1);
    switch (replace_verdict(con.last_key(), line, field, value)) {
        case ReplaceVerdict::accept: return true;
        case ReplaceVerdict::refuse: return false;
        // Clearing the GETs ends the READ although the check itself refuses the line.
        case ReplaceVerdict::end_read: xb::clear_gets(rt); return false;
        case ReplaceVerdict::no_field: return refuse(app, {"Sie müssen einen gültigen Feldnamen angeben!"_cp});
        case ReplaceVerdict::no_value:
            return refuse(app, {"Sie müssen angeben, mit was die entsprechenden"_cp, "Felder ersetzt werden sollen!"});
        case ReplaceVerdict::replace: break;
    }
    const std::string name = xb::upper(xb::alltrim(field));
    const std::string expr = xb::alltrim(value);
    const std::string cond = xb::alltrim(restriction);
    auto& area = workspace(app).current();
    // Under a relation the name may belong to the related table, so it is not checked here; an
    // unknown one comes up as a run-time error in the trial.
    if (!g._relok && !is_field_of(area.structure(), name))
        return refuse(app, {"Der angegebene Feldname ist leider ungültig!"_cp});
    con.set_cursor(false);
    // Esc stays unbound while the records are processed. After an error the bind below is skipped,
    // and the next pass of run_input_loop binds the key again.
    con.clear_key(xb::key::esc);
    {
        // Every value is tried before any record changes.
        TrialTable trial(app, target_field(app, name));
        // The condition is that of the real pass, so the same records are read; each value
        // overwrites the one before in the single scratch record. The table is closed and erased
        // at the end of the block, before the real replacement.
        in_pieces(app, area, cond, [&](const xb::Scope& s) { return area.replace({{trial.target(), expr}}, s); });
    }
    in_pieces(app, area, cond, [&](const xb::Scope& s) { return area.replace({{name, expr}}, s); });
    bind_stopdir(app);
    rt.guarded([&] { area.go_top(); });
    d.filterok = true;
    return true;
}

bool ersetzen(App& app, ReplaceDialog& d) {
    xb::Proc proc(app.rt(), "ERSETZEN");
    auto& g = app.globals();
    auto& con = app.console();
    if (refuse_empty_table(app, "Ein Ersetzen von Feldinhalten ist daher sinnlos!")) return false;
    const std::string old_colour = con.color();
    con.set_color(d.colour);
    const int bottom = d.z1 + 5, right = d.s1 + 71;
    const std::string window = fenster(app, d.z1, d.s1, bottom, right, d.colour, g._rtyp[4], true);
    con.say(d.z1, d.s1 + 3, "?");
    d.ersetz1 = entry_text("", kNameLength);
    d.ersetz2 = entry_text("", kTextLength);
    d.ersetz3 = entry_text("", kTextLength);
    d.filterok = false;
    RecoverySnapshot snapshot = snapshot_of_current_table(app, ErrorKind::ersetzen);
    // A name is filled in only when an index is open: _DIR, then "I_" and the table name.
    if (!snapshot.index.empty()) snapshot.index = index_file_of(g._dir, snapshot.table);
    open_recovery(app, ErrorKind::ersetzen, replace_error_lines(), std::move(snapshot));

    LineDialog ld;
    ld.z1 = d.z1;
    ld.s1 = d.s1;
    ld.colour = d.colour;
    ld.marker_col = d.s1 + 3;
    ld.bind_f1 = [&app, &d] { bind_ersetzhelp(app, d); };
    ld.fields = [&](xb::GetList& gets) {
        const int col = d.s1 + 2;
        // Twelve exclamation marks cover the kNameLength characters and turn letters into
        // capitals. The check of this line sees only the name; each later one also gets the texts
        // above it.
        gets.say_get(d.z1 + 1, col, "Zu ersetzendes Feld: ", d.ersetz1, "_ERSETZ1", "!!!!!!!!!!!!",
                     [&app, &d] { return vali_replace(app, d, d.z1 + 1, text_of(d.ersetz1), "", ""); });
        gets.say_get(d.z1 + 2, col, "Zu ersetzen mit:     ", d.ersetz2, "_ERSETZ2", "@S45",
                     [&app, &d] { return vali_replace(app, d, d.z1 + 2, text_of(d.ersetz1), text_of(d.ersetz2), ""); });
        gets.say_get(d.z1 + 3, col, "Einschränkung:       "_cp, d.ersetz3, "_ERSETZ3", "@S45", [&app, &d] {
            return vali_replace(app, d, d.z1 + 3, text_of(d.ersetz1), text_of(d.ersetz2), text_of(d.ersetz3));
        });
    };
    ld.done = [&d] { return d.filterok; };
    ld.broken = [&d] { d.filterok = false; };
    run_input_loop(app, ld);
    close_line_dialog(app, d.z1, d.s1, bottom, right, window);
    // filterok is set only after the replacement has run through, so a dialog left with Esc before
    // that brings no message.
    if (d.filterok) {
        con.tone(100, 1);
        notice(app, {"Die Feldinhalte aller Datensätze wurden nun"_cp, "erfolgreich mit dem entsprechenden Ausdruck ersetzt!"});
    }
    con.set_color(old_colour);
    return true;
}

void proz3_9(App& app, MenuContext&) {
    auto& g = app.globals();
    g._proz_ = "P3_9";
    ReplaceDialog d;
    d.colour = g._fnwin;
    d.colour3 = g._fhwin;
    ersetzen(app, d);
}

}  // namespace karteo
