#include "tables/structure_rebuild.h"

#include <utility>
#include <vector>

#include "runtime/db/table_replace.h"
#include "runtime/db/workspace.h"
#include "app/enabling.h"
#include "runtime/runtime.h"
#include "app/engine.h"
#include "tables/file_helpers.h"
#include "tables/scratch_names.h"
#include "tables/table_helpers.h"

namespace karteo {

namespace {

// The new table and its memo file: name is "_temp1.dbf" or the like.
void erase_scratch(App& app, const std::string& name) {
    auto& fs = filesystem(app);
    const std::string& dir = app.globals()._dir;
    fs.erase(dir + name);
    fs.erase(dir + name.substr(0, name.find('.')) + ".dbt");
}

}  // namespace

void reset_table_switches(App& app) {
    auto& g = app.globals();
    g._sorton = g._filteron = g._indexon = false;
    for (Switch s : {Switch::filter, Switch::sort, Switch::index}) set_switch_label(app, s, false);
}

long rebuild_table(App& app, const std::string& dateiname, const std::string& structure) {
    xb::Proc p(app.rt(), "STRU_CREAT");
    auto& g = app.globals();
    xb::Workspace& ws = workspace(app);
    const std::string dir = g._dir;
    const std::string target = dir + dateiname;
    // The new table's name: never the table rebuilt, its structure table,
    // another table open (such as a related one) or a file in _DIR.
    const std::string fresh_name = scratch_table_for(app, "_temp1.dbf", {dateiname, structure}, true);

    long carried = 0;
    bool deleted = app.rt().settings().deleted;
    app.rt().settings().deleted = true;
    try {
        erase_scratch(app, fresh_name);
        close_databases(app);
        reset_table_switches(app);
        ws.select(2);
        usenet(app, target, false);
        xb::WorkArea& old = ws.current();
        ws.select(1);
        // The new table keeps the old one's code page. A structure the
        // engine cannot make (a length it refuses) stops here, before
        // anything was touched.
        create_(app, dir + fresh_name, dir + structure, old.code_page_mark());
        usenet(app, dir + fresh_name, false);
        xb::WorkArea& fresh = ws.current();

        // Each new field with its namesake. A field of the same shape (any
        // character field, or the same type, length and decimals) takes the
        // stored bytes, which is what REPLACE would write for them; the
        // others go through the value and REPLACE's conversions.
        struct Pair {
            int from, to;
            bool bytes;
            std::size_t offset, length;  // of the old field in its record
        };
        std::vector<Pair> pairs;
        for (int n = 0; n < fresh.field_count(); ++n) {
            int o = old.field_index(fresh.field(n).name);
            if (o < 0) continue;
            const xb::FieldInfo &a = old.field(o), &b = fresh.field(n);
            bool same_shape = a.type != 'M' && a.type == b.type && old.code_page() == fresh.code_page() &&
                              (a.type == 'C' || (a.length == b.length && a.decimals == b.decimals));
            pairs.push_back({o, n, same_shape, static_cast<std::size_t>(a.offset), static_cast<std::size_t>(a.length)});
        }
        std::vector<xb::Value> values(pairs.size());
        ws.select(1);
        for (old.go_top(); !old.eof(); old.skip(1)) {
            for (std::size_t k = 0; k < pairs.size(); ++k)
                if (!pairs[k].bytes) old.get(pairs[k].from, values[k]);
            appendnet(app);
            // The old record's bytes stay valid: only the other table moved.
            const char* rec = old.record();
            for (std::size_t k = 0; k < pairs.size(); ++k) {
                if (pairs[k].bytes)
                    fresh.put_field_bytes(pairs[k].to, std::string_view(rec + pairs[k].offset, pairs[k].length));
                else
                    fresh.put(pairs[k].to, values[k]);
            }
            ++carried;
        }
        close_databases(app);
        // No index of the old structure may outlive it.
        filesystem(app).erase(dir + "I_" + table_alias_of(dateiname) + ".NTX");
        xb::replace_table(ws, dir + fresh_name, target);
    } catch (...) {
        app.rt().settings().deleted = deleted;
        close_databases(app);
        erase_scratch(app, fresh_name);
        ws.select(1);
        usenet(app, target, true);
        throw;
    }
    app.rt().settings().deleted = deleted;
    ws.select(1);
    usenet(app, target, true);
    erase_scratch(app, fresh_name);
    return carried;
}

}  // namespace karteo
