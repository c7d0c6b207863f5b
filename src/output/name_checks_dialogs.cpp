// _FILENAM and _MASKNAM: one entry of 12 upper-case characters in a small
// window, checked by _CHECK case 4 or 3.
#include "output/name_checks.h"
#include "runtime/value/text.h"
#include "runtime/forms/read.h"
#include "tables/validation_rules.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/window.h"

#include <functional>

namespace karteo {

namespace {

// text is empty whenever escaped is set, so a caller may read text alone.
struct NameEntry {
    std::string text;
    bool escaped = true;
};

// Shows the entry window, runs the read with check as its validation, and undoes colour, mouse key
// and screen before returning.
NameEntry ask_name(App& app, const std::string& colour, int top, int left, int width, const std::string& label,
                   const std::string& var, const std::string& deflt, const std::function<bool(const xb::Value&)>& check) {
    auto& g = app.globals();
    auto& con = app.console();
    std::string old_colour = con.set_color(colour);
    std::string saved = fenster(app, top, left, top + 3, left + width, colour, g._rtyp[3], true);
    std::string start = deflt.substr(0, 12);
    // The entry has exactly 12 places: "LISTE.TXT" gets three blanks, a longer default is cut.
    start.resize(12, ' ');
    xb::Value entry = xb::Value::chr(start);
    con.set_cursor(true);
    bind_mouse_key(app, MouseHandler::Proz);
    xb::GetList gets(app.rt());
    // The get and the check share entry, which must therefore live until read() returns. The check
    // sees the value with its padding.
    gets.say_get(top + 1, left + 2, label, entry, var, "!!!!!!!!!!!!", [&] { return check(entry); });
    native::setmrc(app, top, left);
    int last = gets.read();
    clear_hot_spots(app);
    unbind_mouse_key(app);
    con.set_cursor(false);
    // The corners must match those given to fenster, as saved holds just that area.
    rest_scree(app, top, left, top + 3, left + width, saved);
    con.set_color(old_colour);
    NameEntry r;
    // The checks accept on Esc, so the read can end with an unfinished name; it is dropped here.
    r.escaped = last == 27;
    r.text = r.escaped ? "" : xb::alltrim(entry.text());
    return r;
}

}  // namespace

FileNameResult _filenam(App& app, const std::string& colour, int top, int left, const std::string& deflt) {
    xb::Proc p(app.rt(), "_FILENAM");
    CheckContext ctx;
    NameEntry e = ask_name(app, colour, top, left, 31, "Dateiname: ", "_DATEI0", deflt,
                           [&](const xb::Value& v) { return _check(app, 4, v, ctx); });
    FileNameResult r;
    r.name = e.text;
    // A dialog left with Esc never reports consent to replace, even if the question was answered
    // earlier.
    r.replace = !e.escaped && ctx.replace_confirmed;
    return r;
}

std::string _masknam(App& app, const std::string& colour, int top, int left, const std::string& deflt) {
    xb::Proc p(app.rt(), "_MASKNAM");
    CheckContext ctx;
    // Case 3 leaves ctx untouched, so only the text matters; "" means Esc, since the check refuses
    // an empty mask.
    return ask_name(app, colour, top, left, 32, "Dateimaske: ", "_MASKE", deflt,
                    [&](const xb::Value& v) { return _check(app, 3, v, ctx); })
        .text;
}

}  // namespace karteo
