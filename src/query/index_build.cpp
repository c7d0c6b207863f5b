/*
 * Builds an index file while a box shows the progress, and rebuilds the index that is open. A text
 * list becomes a request; the request form checks that the table file exists, saves the box area,
 * draws the box, creates the index with the progress call in its key, then opens it and goes to
 * the first record. The bar keeps its position in the console cursor, so nothing else may move the
 * cursor between drawing the box and filling the remaining cells.
 */
#include "query/index_build.h"

#include "runtime/expr/expression.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "ui/dialog.h"
#include "ui/layout.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

using namespace xb::literals;

namespace {

constexpr char kLightShade = static_cast<char>(176);
constexpr char kFullBlock = static_cast<char>(219);

// Restores colour, the saved box area and the cursor however the build ends.
struct BoxScope {
    App& app;
    std::string colour;
    IndexBox box;
    std::string saved;
    ~BoxScope() {
        app.console().set_color(colour);
        // saved is empty until save_screen has run, so an error before that leaves the screen area
        // alone and resets only colour and cursor.
        if (!saved.empty()) rest_scree(app, IndexBox::top, box.left, IndexBox::bottom, box.right, saved);
        app.console().set_cursor(true);
    }
};

}  // namespace

void draw_index_box(App& app, const IndexRequest& r, const IndexBox& b) {
    auto& g = app.globals();
    auto& con = app.console();
    native::att(app, 9, b.left + 2, 14, b.right, 8);
    con.box(8, b.left + 1, 13, b.right - 1, g._rtyp[1]);
    con.say(8, b.left + 3, "[" + r.dbfname + ".DBF]");
    // The table to be indexed must be current by now, because its record count sets the step: 99
    // records give (99 + 1) / 25 = 4 records for each cell.
    g.balken_lae = bar_step(workspace(app).current().lastrec());
    con.say(10, b.left + 3, zentr_row("Erstelle: " + r.ntxname + ".NTX", b.right - b.left - 4));
    con.say(IndexBox::bar_row, IndexBox::bar_first,
            std::string(IndexBox::bar_last - IndexBox::bar_first + 1, kLightShade));
    con.set_pos(IndexBox::bar_row, IndexBox::bar_first);
    g.lauf = 0;
    // The box is on screen before the long work starts.
    con.flush();
}

void finish_index_bar(App& app) {
    auto& con = app.console();
    // The cursor column tells how many cells are still light. At column 40 the string has 53 - 40
    // = 13 blocks, for columns 40 to 52; at column 53 the bar is full and nothing is written.
    if (con.col() < IndexBox::bar_last + 1)
        con.out(std::string(static_cast<std::size_t>(IndexBox::bar_last + 1 - con.col()), kFullBlock));
}

bool indiziere(App& app, const std::vector<std::string>& texts) {
    auto r = index_request(texts, std::nullopt, std::nullopt, std::nullopt);
    if (!r) {
        zentr_(app, "Fehler bei der Parameterübergabe an die Funktion 'INDIZIERE'"_cp, app.console().color(), 24);
        return false;
    }
    return indiziere(app, *r);
}

bool indiziere(App& app, const IndexRequest& r) {
    xb::Proc proc(app.rt(), "INDIZIERE");
    auto& g = app.globals();
    auto& con = app.console();
    auto& fs = filesystem(app);
    // Done before the table check, so a call that returns false has closed the indexes too.
    close_current_indexes(app);
    con.set_cursor(false);
    const std::string colour = con.color();
    const std::string table = r.dbfname + ".DBF";
    // The table name is relative to the current directory, or to _DIR when
    // the tables live there.
    if (!fs.file_exists(table) && !fs.file_exists(g._dir + table)) {
        zentr_(app, "Die Tabelle " + table + " konnte nicht gefunden werden!", colour, 24);
        con.set_color(colour);
        con.set_cursor(true);
        return false;
    }
    con.set_color(r.colour);
    if (r.db_open) usenet(app, g._dir + r.dbfname, true);

    BoxScope scope{app, colour, index_box(r.ntxname), {}};
    native::mouseoff(app);
    scope.saved = con.save_screen(IndexBox::top, scope.box.left, IndexBox::bottom, scope.box.right);
    if (g._showbalke) draw_index_box(app, r, scope.box);

    auto& area = workspace(app).current();
    // The type is taken from the key as typed, before the progress call is appended. An empty type
    // counts as 'U' and so gets the .F. form.
    const std::string type = xb::type_of(app.rt(), r.key);
    const std::string key = stored_index_key(r.key, type.empty() ? 'U' : type[0]);
    app.rt().guarded([&] { area.index_on(key, r.ntxname); });
    note_scratch_file(app, xb::cp437_upper_text(r.ntxname) + ".NTX");

    if (g._showbalke) finish_index_bar(app);
    native::mouseon(app);
    app.rt().guarded([&] {
        open_index(app, r.ntxname);
        area.go_top();
    });
    return true;
}

void proz2_4(App& app, MenuContext&) {
    xb::Proc proc(app.rt(), "PROZ2_4");
    auto& area = workspace(app).current();
    if (area.used() && area.index_ord() != 0) {
        app.rt().guarded([&] { area.reindex(); });
        app.console().tone(100, 1);
        notice(app, {"Indexdatei erfolgreich aktualisiert!"});
    } else {
        app.console().tone(800, 2);
        notice(app, {"Sie haben gerade keine Indexdatei offen!!", "Bitte zuerst eine Indexdatei öffnen!"_cp});
    }
}

}  // namespace karteo
