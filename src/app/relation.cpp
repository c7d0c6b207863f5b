/*
 * Resolves field names and lists against the current table or the child table of the active
 * relation, and takes that relation down. _relok says whether a relation is active, and _relsel
 * holds the child's work area number as text.
 */
#include "app/relation.h"

#include "app/engine.h"
#include "runtime/value/text.h"

namespace karteo {

std::vector<RelField> field_list(App& app) {
    auto& g = app.globals();
    if (g._relok && !g._rfields.empty()) return g._rfields;
    xb::WorkArea& area = workspace(app).current();
    return area.used() ? own_fields(area.structure()) : std::vector<RelField>{};
}

FieldRef resolve_field(App& app, const std::string& name) {
    auto& g = app.globals();
    xb::Workspace& ws = workspace(app);
    const auto arrow = name.find("->");
    if (arrow == std::string::npos) {
        xb::WorkArea& area = ws.current();
        // An index of -1 means not found here because no table is open.
        return {&area, area.used() ? area.field_index(xb::alltrim(name)) : -1};
    }
    if (!g._relok || g._relsel.empty()) return {};
    int number = 0;
    try {
        number = std::stoi(g._relsel);
    } catch (...) {
        return {};
    }
    if (number < 1 || number > 255) return {};
    xb::WorkArea& child = ws.area(number);
    if (!child.used()) return {&child, -1};
    // In "KUNDEN->ORT" the arrow is at 6, so the name starts at 8. The part before it is not
    // consulted; _relsel picks the area.
    return {&child, child.field_index(xb::alltrim(name.substr(arrow + 2)))};
}

bool run_newdatei(App& app, const std::string& name) {
    auto hook = app.globals().hooks.newdatei;
    return hook ? hook(app, name) : false;
}

void end_relation(App& app) {
    auto& g = app.globals();
    xb::Workspace& ws = workspace(app);
    if (g._relok && !g._relsel.empty()) {
        int number = 0;
        try {
            number = std::stoi(g._relsel);
        } catch (...) {
        }
        // Text that is no number leaves 0, which closes nothing; the current area is also spared.
        if (number >= 1 && number <= 255 && number != ws.current().number()) ws.area(number).close();
    }
    if (ws.current().used()) ws.current().clear_relations();
    g._relok = false;
    g._rfields.clear();
}

}  // namespace karteo
