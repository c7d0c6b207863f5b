#include "query/search_result.h"

#include "browse/browser.h"
#include "app/engine.h"
#include "runtime/value/cp437.h"
#include "tables/file_helpers.h"
#include "tables/table_helpers.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

std::string result_table_name(App& app) { return app.globals()._dir + "_temp.dbf"; }

SearchResult::SearchResult(App& app) : app_(app), snr_(workspace(app).current_number()) {}

SearchResult::~SearchResult() {
    close_box();
    if (!kept_) drop_table();
}

bool SearchResult::open() {
    auto& g = app_.globals();
    auto& con = app_.console();
    auto& ws = workspace(app_);
    colour_ = con.color();
    con.set_color(g._fmess1);
    fundanz_ = 0;
    box_ = show_notice(app_, {"Die Suche läuft gerade..."_cp, "Gefunden:"});
    box_open_ = true;
    con.flush();
    if (!drive_read(app_)) {
        close_box();
        return false;
    }
    const std::string name = result_table_name(app_);
    note_scratch_file(app_, xb::cp437_upper_text(name));
    // The relation's combined field list (relations) builds the table from
    // a structure table instead, its fields of the related table named
    // "_" + field (result_field_name) and filled from alias->field; without
    // a relation the structure is the searched table's.
    app_.rt().guarded([&] { ws.current().copy_structure(g._dir + "_TEMP"); });
    ws.select(0);
    snr1_ = ws.current_number();
    try {
        usenet(app_, name, false);
    } catch (...) {
        snr1_ = 0;
        ws.select(snr_);
        throw;
    }
    g._ranz1 = ws.current().field_count();
    // Fields copied by name: the source field of each result field.
    map_.clear();
    for (int i = 0; i < g._ranz1; ++i) map_.push_back(ws.area(snr_).field_index(ws.current().field(i).name));
    ws.select(snr_);
    return true;
}

void SearchResult::copy_current() {
    auto& g = app_.globals();
    auto& ws = workspace(app_);
    xb::WorkArea& from = ws.area(snr_);
    xb::WorkArea& to = ws.area(snr1_);
    ws.select(snr1_);
    appendnet(app_);
    ws.select(snr_);
    app_.rt().guarded([&] {
        xb::Value v;
        for (int i = 0; i < g._ranz1 && i < static_cast<int>(map_.size()); ++i) {
            const int src = map_[static_cast<std::size_t>(i)];
            if (src < 0) continue;
            if (to.field(i).type == 'M') {
                to.put(i, xb::Value::memo(from.memo(src)));
            } else {
                from.get(src, v);
                to.put(i, v);
            }
        }
    });
    ++fundanz_;
    app_.console().say(13, 44, std::to_string(fundanz_));
    app_.console().tick();
}

void SearchResult::keep() {
    close_box();
    kept_ = true;
}

void SearchResult::close_box() {
    if (!box_open_) return;
    box_open_ = false;
    rest_scree(app_, box_);
    app_.console().set_color(colour_);
}

void SearchResult::drop_table() {
    if (!snr1_) return;
    auto& ws = workspace(app_);
    try {
        ws.area(snr1_).close();
        filesystem(app_).erase(result_table_name(app_));
    } catch (...) {
        // Unwinding from the error that ended the search: that one counts.
    }
    snr1_ = 0;
}

void show_search_result(App& app, int snr, int snr1) {
    auto& g = app.globals();
    auto& ws = workspace(app);
    ws.select(snr1);
    app.console().tone(100, 1);
    const bool relok = g._relok;
    g._relok = false;
    try {
        dbfbrowse(app, 6, 5, 19, 77, g._fnwin, false, true);
    } catch (...) {
        g._relok = relok;
        ws.area(snr1).close();
        del(app, result_table_name(app));
        ws.select(snr);
        throw;
    }
    g._relok = relok;
    ws.area(snr1).close();
    del(app, result_table_name(app));
    ws.select(snr);
}

}  // namespace karteo
