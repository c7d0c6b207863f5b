// Stand-in for _check(2, _datei1) of output/name_checks.h, which is being
// written beside this file. When it is in, this body becomes
//     CheckContext ctx;
//     return _check(app, 2, name, ctx);
// and the rest of this file goes.
#include "output/ascii_export.h"

#include "runtime/os/filesystem.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"
#include "app/engine.h"
#include "tables/validation.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

namespace {

bool refused_in_file_name(unsigned char c) {
    if (c >= 123) return true;
    static const std::string set = " ~!\"#$%&()*+,-/:;<=>?@][\\`^'";
    return set.find(static_cast<char>(c)) != std::string::npos;
}

}  // namespace

bool export_name_check(App& app, const xb::Value& name) {
    auto& con = app.console();
    if (con.last_key() == 27) return true;
    const std::string v = xb::trim(name.text());
    bool refused = v.empty();
    for (unsigned char c : v) refused = refused || refused_in_file_name(c);
    if (refused) {
        _wronginpu(app, 1);
        return false;
    }
    if (filesystem(app).file_exists(v + ".TXT")) {
        con.tone(100, 2);
        if (!ask(app, {"Die angegebene Datei existiert schon!"}, {" Ü^berschreiben "_cp, " ^Abbrechen "}).is('B')) {
            con.set_cursor(true);
            return false;
        }
    }
    return true;
}

}  // namespace karteo
