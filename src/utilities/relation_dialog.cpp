/*
 * Builds a relation between two tables of the directory and can write the linked records out as
 * one table. proz5_2 calls do_relatio, which settles parent, key field, candidate list and child
 * in that order, each choice narrowing the next. Once a child is chosen and indexed, the result
 * goes into the globals (_rfields, _relok, _relfeld and others) and the parent becomes the
 * selected area again. _newdatei builds on that state: it needs the parent selected and _rfields
 * filled when it is called.
 */
#include "utilities/relation_dialog.h"

#include <algorithm>

#include "app/engine.h"
#include "app/enabling.h"
#include "app/relation.h"
#include "query/index_build.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "tables/file_chooser.h"
#include "tables/file_helpers.h"
#include "tables/table_helpers.h"
#include "ui/dialog.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/pickers.h"
#include "ui/status.h"
#include "ui/window.h"
#include "utilities/relation_rules.h"
#include "tables/table_maker.h"
#include "utilities/table_search.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Characters 30 and 31 are the up and down triangles of code page 437. The mouse pointer is hidden
// while they are written, so the two native calls must stay paired.
void draw_arrows(App& app, int row, int col) {
    native::mouseoff(app);
    app.console().say(row, col, std::string(1, static_cast<char>(30)));
    app.console().say(row + 1, col, std::string(1, static_cast<char>(31)));
    native::mouseon(app);
}

// The two triangles that frame the text make the title two columns wider than the text:
// "Tochterdatei" (12) takes 14.
void title(App& app, int row, int col, const std::string& text) {
    app.console().say(row, col, std::string(1, '\x10') + text + std::string(1, '\x11'));
}

void all_enabled(App& app) {
    set_table_open_enabling(app);
    app.globals()._wahlchang = true;
}

}  // namespace

// The new table stays open in the current area, so do_relatio selects a free one first; otherwise
// the parent's area would be taken.
bool _reldef(App& app, const std::vector<std::string>& candidates) {
    auto& g = app.globals();
    // Its structure table is named unlike every table the search will read.
    make_table(app, g._dir + "_rel_dbf.dbf", scratch_table_for(app, "_temp.dbf", candidates, false),
               {{"_RELDBF", 'C', 12, 0, 0}}, std::nullopt);
    usenet(app, g._dir + "_rel_dbf.dbf", true);
    return true;
}

// Returns true with the relation set and the parent selected, false when the user gives up or no
// child is found. A parent opened here stays open after a later refusal, which is why give_up
// enables the menu for an open table.
bool do_relatio(App& app, int top, int left, const std::string& colour) {
    xb::Proc p(app.rt(), "DO_RELATIO");
    auto& g = app.globals();
    auto& con = app.console();
    xb::Workspace& ws = workspace(app);
    ColourGuard keep(app);
    const std::string old_colour = con.color();
    const std::string row22 = save_scree(app, 22, 0, 22, 79);
    // Row 22 carries the prompt of each step. It is put back before the next prompt so that a
    // shorter text leaves no remains of a longer one.
    auto restore_row22 = [&] { rest_scree(app, 22, 0, 22, 79, row22); };

    // Relations are not stacked: when the current area already leads to a child, the tables are
    // closed and that relation is ended before a new one is built.
    if (!ws.current().relation_text(1).empty()) {
        close_databases(app);
        end_relation(app);
    }

    // The parent.
    std::string parent_file;
    if (!table_open(app)) {
        zentr_(app, "Bitte wählen Sie die Elterndatei für die Relation aus!"_cp, g._fmessage, 22);
        const std::string picked = dirsmall(app, "*.DBF", top, left, 6, colour, colour);
        if (picked.empty()) {
            freigabe(app);
            restore_row22();
            return false;
        }
        ws.select(0);
        usenet(app, g._dir + picked, true);
        g.dateiname = picked;
        _aktdbfdat(app, g._fmenline, 1);
        parent_file = picked;
    } else {
        // The extension is added so that the name has the same form as the directory entries that
        // without_file compares it with.
        parent_file = xb::upper(ws.current().dbf()) + ".DBF";
    }
    xb::WorkArea& parent = ws.current();
    // Other areas are selected during the search; the number is what leads back to the parent in
    // give_up and at the end.
    const int parent_area = parent.number();

    // The key field.
    restore_row22();
    zentr_(app, "Bitte wählen Sie nun das Schlüsselfeld für die Relation aus!"_cp, g._fmessage, 22);
    const std::vector<xb::FieldInfo> keys = key_fields(parent.structure());
    std::vector<std::string> rows;
    for (const auto& f : keys) rows.push_back(key_row(f));
    // Choices count from 1 and 0 means nothing was picked. A parent without usable fields skips
    // the picker, keeps 0 and so takes the same way out as a refusal.
    int choice = 0;
    {
        const std::string saved = fenster(app, top, left + 10, top + 6, left + 42, colour, g._rtyp[3], true);
        title(app, top, left + 13, "Mögliche Schlüsselfelder"_cp);
        g._mpos[3] = top + 3;
        draw_arrows(app, top + 3, left + 10);
        g._proz_ = "P5_2A";
        if (!rows.empty()) choice = pick_list(app, top + 1, left + 12, top + 4, left + 39, rows);
        rest_scree(app, top, left + 10, top + 6, left + 42, saved);
        clear_hot_spots(app);
    }
    // Way out for the steps after the parent is open. It selects the parent again, because the
    // search and the child step leave another area current, and returns false so that callers can
    // return its result directly.
    auto give_up = [&] {
        ws.select(parent_area);
        g.dateiname = parent_file;
        _aktdbfdat(app, g._fmenline, 1);
        all_enabled(app);
        restore_row22();
        return false;
    };
    if (choice == 0) {
        // _reldef has not run yet at this point, so this can only remove a table left by an
        // earlier run.
        del(app, g._dir + "_REL_DBF.DBF");
        return give_up();
    }
    const xb::FieldInfo key = keys[static_cast<std::size_t>(choice - 1)];
    const std::string key_name = xb::upper(xb::alltrim(key.name));

    // The candidates.
    std::vector<std::string> files = without_file(table_names(app), parent_file);
    con.set_color(g._fmess1);
    WinData box = show_notice(app, {"Die DBF-Suche nach gleichen Schlüsselfeldern läuft gerade..."_cp,
                                    "Bisher gefunden DBF's: "});
    con.say(13, 50, "noch keine");
    ws.select(0);
    _reldef(app, files);
    xb::WorkArea& candidates = ws.current();
    // The candidate table now occupies the first free area, so a second free one is needed:
    // for_each_table closes whatever is open in the current area before each file.
    ws.select(0);
    std::vector<std::string> found;
    for_each_table(app, files, [&](const std::string& file, const std::vector<xb::FieldInfo>& structure) {
        if (!has_key_field(structure, key) || !offerable_name(file)) return;
        // The nine blanks wipe the rest of a longer text before it: "A.DBF" with blanks covers 14
        // columns, enough for "noch keine" (10) or a name of 12.
        con.say(13, 50, file + std::string(9, ' '));
        candidates.append_blank();
        candidates.put("_RELDBF", xb::Value::chr(file));
        found.push_back(file);
    });
    // for_each_table leaves this area empty; its number is kept because the chosen child is opened
    // there later.
    const int search_area = ws.current().number();
    candidates.close();
    del(app, g._dir + "_REL_DBF.DBF");
    rest_scree(app, box);
    con.set_color(old_colour);
    if (found.empty()) {
        con.tone(100, 2);
        notice(app, {"Es konnten keine Tabellen ausfindig gemacht werden,",
                     "die das von Ihnen angegebene Schlüsselfeld besitzen!"_cp});
        return give_up();
    }

    // The child.
    restore_row22();
    zentr_(app, "Bitte wählen Sie die Tochterdatei für die Relation aus!"_cp, g._fmessage, 22);
    {
        const std::string saved = fenster(app, top, left + 19, top + 6, left + 37, colour, g._rtyp[3], true);
        title(app, top, left + 21, "Tochterdatei");
        g._mpos[3] = top + 3;
        draw_arrows(app, top + 3, left + 19);
        g._proz_ = "P5_2B";
        choice = pick_list(app, top + 1, left + 21, top + 4, left + 34, found);
        rest_scree(app, top, left + 19, top + 6, left + 37, saved);
        clear_hot_spots(app);
    }
    // The drive is checked only after a child was picked, since the child is about to be opened
    // and indexed on it.
    if (choice == 0 || !drive_read(app)) return give_up();
    const std::string base = base_name(found[static_cast<std::size_t>(choice - 1)]);

    ws.select(search_area);
    usenet(app, g._dir + base, true);
    xb::WorkArea& child = ws.current();
    g._showbalke = true;
    IndexRequest request{base, g._dir + base, key_name, key.type == 'C' ? "C" : "N", false, g._fmess1};
    indiziere(app, request);
    g._showbalke = false;
    // The relation's index is the user's file, not a scratch file of this run.
    std::erase(g.scratch_files, xb::cp437_upper_text(request.ntxname) + ".NTX");

    ws.select(parent_area);
    g._rfields = combined_fields(parent.structure(), base, child.structure(), key_name);
    // _ranz counts the combined fields, _ranz1 the parent's own.
    g._ranz = static_cast<int>(g._rfields.size());
    g._ranz1 = parent.field_count();
    g._relok = true;
    // Old links are cleared first, so the new child is the parent's only one. The child's index
    // must exist by now, since the relation seeks the key in it.
    parent.clear_relations();
    parent.set_relation(key_name, child.alias());
    // Moving the parent after the relation is set also positions the child on the record that
    // matches the parent's first one.
    parent.go_top();
    g.dateiname = parent_file;
    g._datrel = base + ".DBF";
    g._relsel = std::to_string(child.number());
    g._relfeld = key_name;
    _aktdbfdat(app, g._fmenline, 1);
    restore_row22();
    return true;
}

// Resolves each field to save to its area and position once, before the loop, then walks the
// parent; the relation moves the child along with each skip.
bool _newdatei(App& app, const std::string& name) {
    xb::Proc p(app.rt(), "_NEWDATEI");
    auto& g = app.globals();
    auto& con = app.console();
    xb::Workspace& ws = workspace(app);
    ColourGuard keep(app);
    const std::string bar(25, static_cast<char>(176));
    WinData box = show_notice(app, {"Die Datensätze der aktuellen Relation werden gerade"_cp,
                                    "in die Datei '" + name + "' abgespeichert!",
                                    std::string(2, static_cast<char>(255)), "Dauer: " + bar});
    con.set_color(g._fmess1);
    xb::WorkArea& parent = ws.current();
    g.tlauf = 0;
    // Records per character of the 25-character bar: 999 records give 40. The added 1 keeps the
    // value above zero for an empty table.
    g.tb_laenge = (static_cast<double>(parent.lastrec()) + 1) / 25;

    const std::vector<SavedField> fields = saved_fields(g._rfields);
    std::vector<xb::FieldInfo> structure;
    std::vector<FieldRef> sources;
    // Both lists grow in step, so one index i names the column of the new table and the source of
    // its value.
    for (const auto& f : fields) {
        structure.push_back(f.field);
        sources.push_back(resolve_field(app, f.source));
    }
    const int parent_area = parent.number();
    // Read while the parent is at hand, so that the new table carries the same code page mark as
    // the parent whose texts it receives.
    const auto mark = parent.code_page_mark();
    ws.select(0);
    // Its structure table is named unlike the related tables and the new one.
    make_table(app, g._dir + name, scratch_table_for(app, "temp.dbf", {name}, false), structure, mark);
    usenet(app, g._dir + name, false);
    xb::WorkArea& target = ws.current();

    ws.select(parent_area);
    parent.go_top();
    con.set_pos(14, 29);
    xb::Value value;
    for (; !parent.eof(); parent.skip(1)) {
        // Called before the test for deleted records, because lastrec, from which the bar's step
        // is computed, counts those too.
        tacho(app);
        if (parent.deleted()) continue;
        target.append_blank();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const FieldRef& r = sources[i];
            // A field whose source could not be resolved keeps the blank value that append_blank
            // gave it.
            if (!r.area || r.index < 0) continue;
            // A memo field of a table holds only a reference into that table's own memo file, so
            // the text itself is fetched and stored anew.
            if (structure[i].type == 'M')
                target.put(static_cast<int>(i), xb::Value::memo(r.area->memo(r.index)));
            else
                target.put(static_cast<int>(i), r.area->get(r.index));
        }
    }
    target.close();
    ws.select(parent_area);
    parent.go_top();
    rest_scree(app, box);
    return true;
}

// The relation's menu state is set only on success; after a refusal do_relatio has already taken
// care of the menu.
void proz5_2(App& app, MenuContext&) {
    xb::Proc p(app.rt(), "PROZ5_2");
    auto& g = app.globals();
    g._proz_ = "P5_2";
    if (do_relatio(app, 6, 35, g._fnwin)) {
        set_relation_enabling(app);
        g._wahlchang = true;
    }
}

}  // namespace karteo
