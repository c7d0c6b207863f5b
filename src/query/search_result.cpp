#include "query/search_result.h"

#include <algorithm>

#include "app/relation.h"
#include "browse/browser.h"
#include "query/search_rules.h"
#include "app/engine.h"
#include "runtime/value/cp437.h"
#include "tables/file_helpers.h"
#include "tables/table_helpers.h"
#include "tables/table_maker.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

std::string result_table_name(App& app) {
    return app.globals()._dir + scratch_table_for(app, "_temp.dbf", {}, true);
}

namespace {

// The memo file a result table with memo fields has beside it; it goes
// with the table, or the search would leave it behind.
std::string memo_name_of(const std::string& table) {
    const auto cut = table.find_last_of("\\:");
    return table.substr(0, table.find('.', cut == std::string::npos ? 0 : cut + 1)) + ".dbt";
}

// The result table and its memo file go (DEL, after the drive test).
void erase_result(App& app, const std::string& table) {
    if (del(app, table)) filesystem(app).erase(memo_name_of(table));
}

}  // namespace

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
    // Before the result table is open: named unlike the searched table and
    // a related one.
    name_ = result_table_name(app_);
    const std::string& name = name_;
    note_scratch_file(app_, xb::cp437_upper_text(name));
    note_scratch_file(app_, xb::cp437_upper_text(memo_name_of(name)));
    const bool relation = g._relok;
    // The source of each result field, in the searched area or, for a
    // field of the related table, in the child's area through the relation.
    std::vector<xb::FieldInfo> structure;
    sources_.clear();
    if (relation) {
        const std::vector<RelField> combined = field_list(app_);
        structure = result_structure(combined);
        for (const auto& f : combined) sources_.push_back(resolve_field(app_, f.name));
    }
    xb::WorkArea& searched = ws.area(snr_);
    if (!relation) app_.rt().guarded([&] { searched.copy_structure(name); });
    ws.select(0);
    snr1_ = ws.current_number();
    try {
        // The combined list: through the structure table _temp1.dbf, closed
        // and erased once the result table is made from it.
        if (relation)
            make_table(app_, name, scratch_table_for(app_, "_temp1.dbf", {name}, false), structure,
                       searched.code_page_mark());
        usenet(app_, name, false);
    } catch (...) {
        snr1_ = 0;
        ws.select(snr_);
        throw;
    }
    xb::WorkArea& result = ws.current();
    if (!relation) {
        // Fields copied by name.
        g._ranz1 = result.field_count();
        for (int i = 0; i < g._ranz1; ++i)
            sources_.push_back({&searched, searched.field_index(result.field(i).name)});
    }
    ws.select(snr_);
    return true;
}

void SearchResult::copy_current() {
    auto& ws = workspace(app_);
    xb::WorkArea& to = ws.area(snr1_);
    ws.select(snr1_);
    appendnet(app_);
    ws.select(snr_);
    app_.rt().guarded([&] {
        xb::Value v;
        const int fields = std::min(to.field_count(), static_cast<int>(sources_.size()));
        for (int i = 0; i < fields; ++i) {
            const FieldRef& src = sources_[static_cast<std::size_t>(i)];
            if (!src.area || src.index < 0 || !src.area->used()) continue;
            if (to.field(i).type == 'M') {
                to.put(i, xb::Value::memo(src.area->memo(src.index)));
            } else {
                src.area->get(src.index, v);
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
        filesystem(app_).erase(name_);
        filesystem(app_).erase(memo_name_of(name_));
    } catch (...) {
        // Unwinding from the error that ended the search: that one counts.
    }
    snr1_ = 0;
}

void show_search_result(App& app, int snr, int snr1) {
    auto& g = app.globals();
    auto& ws = workspace(app);
    ws.select(snr1);
    // The result table's own name, as SearchResult chose it.
    const std::string name = filesystem(app).to_dos(ws.area(snr1).host_path());
    app.console().tone(100, 1);
    const bool relok = g._relok;
    g._relok = false;
    try {
        dbfbrowse(app, 6, 5, 19, 77, g._fnwin, false, true);
    } catch (...) {
        g._relok = relok;
        ws.area(snr1).close();
        erase_result(app, name);
        ws.select(snr);
        throw;
    }
    g._relok = relok;
    ws.area(snr1).close();
    erase_result(app, name);
    ws.select(snr);
}

}  // namespace karteo
