// The export dialog's name check: _CHECK case 2 (name_checks.h).
#include "output/ascii_export.h"
#include "output/name_checks.h"

namespace karteo {

bool export_name_check(App& app, const xb::Value& name) {
    CheckContext ctx;
    return _check(app, 2, name, ctx);
}

}  // namespace karteo
