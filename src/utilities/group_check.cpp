/*
 * Accepts or refuses a group definition and, on acceptance, leaves the current table indexed on
 * it. Refusals return false, while an unusable key type or a failed build throws, so callers must
 * handle both.
 */
#include "utilities/group_check.h"

#include "app/engine.h"
#include "query/index_build.h"
#include "runtime/console/keys.h"
#include "runtime/expr/expression.h"
#include "runtime/value/text.h"
#include "tables/file_helpers.h"
#include "tables/structure_view.h"
#include "runtime/value/cp437.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

bool group_definition_check(App& app, const std::string& definition, char& type, bool& filterok) {
    auto& g = app.globals();
    auto& con = app.console();
    if (con.last_key() == xb::key::esc) return false;
    const std::string def = xb::alltrim(definition);
    if (def.empty()) {
        con.tone(100, 1);
        notice(app, {"Sie müssen eine Indexbedingung angeben!"_cp});
        con.set_cursor(true);
        return false;
    }
    if (!drive_read(app)) return false;
    con.set_cursor(false);
    con.clear_key(xb::key::esc);
    const std::string t = xb::type_of(app.rt(), def);
    type = t.empty() ? 'U' : t[0];
    // A memo or logical value cannot be a key: the engine's error for it.
    if (type != 'C' && type != 'N' && type != 'D')
        throw xb::Error(xb::ErrorClass::Expression, type == 'U' ? "expression error" : "type mismatch");
    // The flag lets BALKEN draw while the index is built. It is cleared on the error path too, or
    // later evaluations of such a key would go on drawing.
    g._showbalke = true;
    xb::WorkArea& area = workspace(app).current();
    // Dates share the "N" request with numbers: type 'D' is passed as "N", yet the caller still
    // receives 'D'.
    IndexRequest request{area.alias(), g._dir + "I_TEMP", def, type == 'C' ? "C" : "N", false, g._fmess1};
    try {
        indiziere(app, request);
    } catch (...) {
        g._showbalke = false;
        throw;
    }
    g._showbalke = false;
    con.set_key(xb::key::esc, "_STOPDIR", [&app](const xb::KeyCall&) { _stopdir(app); });
    area.go_top();
    filterok = true;
    return true;
}

}  // namespace karteo
