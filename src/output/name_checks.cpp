/*
 * Carries out the six numbered field checks of the output dialogs. _check hands the value and the
 * last key to the pure verdict rules, then adds what those cannot do: disk lookups, tones,
 * messages and questions. Case 1 goes its own way and ends by building an index, while cases 5 and
 * 6 show some refusals themselves; the remaining verdicts meet in the second switch. Results
 * beyond true or false travel back to the dialog in the CheckContext.
 */
#include "output/name_checks.h"
#include "runtime/value/text.h"

#include "output/name_checks_rules.h"
#include "query/index_build.h"
#include "runtime/expr/expression.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/action_table.h"
#include "app/enabling.h"
#include "ui/menu_choice.h"
#include "tables/file_helpers.h"
#include "app/engine.h"
#include "tables/validation.h"
#include "tables/validation_rules.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace karteo {

using namespace xb::literals;

namespace {

// A value that is not text counts as empty, so the rules judge it like a blank entry.
std::string text_of(const xb::Value& v) { return v.is_text() ? v.text() : std::string(); }

// The message box of a refusal with " ^Ok "; the cursor goes on.
bool refuse_with(App& app, const std::vector<std::string>& lines) {
    notice(app, lines);
    app.console().set_cursor(true);
    // The constant false lets a check return this call directly as its own refusal.
    return false;
}

// "Die angegebene Datei existiert schon!": true when the user chose "B".
bool ask_overwrite(App& app) {
    app.console().tone(100, 2);
    // "B" is the letter marked by the caret in the first button; every other answer counts as a
    // refusal.
    if (ask(app, {"Die angegebene Datei existiert schon!"}, {" Ü^berschreiben "_cp, " ^Abbrechen "}).is('B'))
        return true;
    app.console().set_cursor(true);
    return false;
}

// Unlike the other checks this one does the work as well: accepting the definition builds the
// index I_TEMP on the current table and fills _filtertyp and _filterok.
bool group_definition(App& app, const std::string& value, CheckContext& ctx) {
    switch (group_definition_verdict(value, app.console().last_key())) {
        case CheckVerdict::Refuse: return false;
        case CheckVerdict::EmptyCondition:
            app.console().tone(100, 1);
            return refuse_with(app, {"Sie müssen eine Indexbedingung angeben!"_cp});
        default: break;
    }
    // Stands before the cursor, the keys and _showbalke are touched, so this return has nothing to
    // restore.
    if (!drive_read(app)) return false;
    auto& g = app.globals();
    auto& con = app.console();
    std::string definition = xb::alltrim(value);
    con.set_cursor(false);
    // The keys are saved before Esc (27) is cleared, so restore_keys brings its assignment back
    // after indexing.
    std::string keys = con.save_keys();
    con.clear_key(27);
    g._showbalke = true;
    // The type is worked out from the same trimmed text that becomes the index key.
    ctx._filtertyp = xb::type_of(app.rt(), definition);
    IndexRequest request;
    request.dbfname = workspace(app).current().alias();
    request.ntxname = g._dir + "I_TEMP";
    request.key = definition;
    request.type = "C";
    request.db_open = false;
    request.colour = g._fmess1;
    indiziere(app, request);
    g._showbalke = false;
    con.restore_keys(keys);
    workspace(app).current().go_top();
    // Set only after indexing has returned; the refusals above leave the flag as the caller had
    // it.
    ctx._filterok = true;
    return true;
}

}  // namespace

bool _check(App& app, int nr, const xb::Value& value, CheckContext& ctx) {
    xb::Proc p(app.rt(), "_CHECK");
    auto& g = app.globals();
    // Read before any message or question, since answering one can change the last key.
    const int key = app.console().last_key();
    const std::string v = text_of(value);
    CheckVerdict verdict = CheckVerdict::Accept;
    switch (nr) {
        case 1: return group_definition(app, v, ctx);
        case 2:
            // exists is passed as false, so the rule judges only the form of the name. The disk is
            // asked afterwards: "KUNDEN  " leads to a lookup of KUNDEN.TXT in g._dir.
            verdict = export_name_verdict(v, key, false);
            // Esc also yields Accept, whatever was typed; without the key test, leaving with Esc
            // could raise the overwrite question.
            if (verdict == CheckVerdict::Accept && key != 27 &&
                filesystem(app).file_exists(g._dir + export_file_of(v)))
                verdict = CheckVerdict::AskOverwrite;
            break;
        case 3: verdict = mask_verdict(v, key); break;
        case 4:
            // Cleared on every run, so a confirmation given for one name cannot carry over to the
            // next one typed.
            ctx.replace_confirmed = false;
            verdict = text_file_verdict(v, key, false);
            if (verdict == CheckVerdict::Accept && key != 27 &&
                filesystem(app).file_exists(g._dir + trimmed_name(v)))
                verdict = CheckVerdict::AskOverwrite;
            break;
        case 5: {
            // Takes the place of an absent field list: the duplicate search then has nothing to
            // compare, and the list is passed on without a copy.
            static const std::vector<std::string> none;
            int duplicate = 0;
            verdict = import_field_name_verdict(v, ctx._fname ? *ctx._fname : none, ctx._i3, duplicate);
            if (verdict == CheckVerdict::Duplicate) {
                // Handled here because the message needs the number: when field 3 repeats the name
                // of field 1, it speaks of "1. Feld".
                app.console().tone(100, 2);
                return refuse_with(app, {"Sie haben schon das " + std::to_string(duplicate) +
                                             ". Feld mit diesem Namen bezeichnet!",
                                         "Bitte einen neuen Namen angeben!"});
            }
            break;
        }
        case 6:
            verdict = import_field_type_verdict(v);
            if (verdict == CheckVerdict::Accept) {
                // A character field has no decimals, so its entry is set to 0; _i3 = 2 clears
                // element 1. The queued Return then answers the next input, while "N" leaves that
                // to the user.
                if (trimmed_name(v) == "C" || trimmed_name(v) == "c") {
                    if (ctx._fdez && ctx._i3 >= 1 && ctx._i3 <= static_cast<int>(ctx._fdez->size()))
                        (*ctx._fdez)[static_cast<std::size_t>(ctx._i3 - 1)] = 0;
                    app.console().keyboard("\r");
                }
                return true;
            }
            app.console().tone(100, 2);
            return refuse_with(app, {"Sie können nur einen der folgenden Feldtypen angeben:"_cp,
                                     "(N)umerisch     (C)harakter",
                                     "Sollten Sie ein Datumsfeld oder ein logisches Feld benötigen,"_cp,
                                     "so ist dieses Feld zuerst in ein Zeichenfeld einzulesen und",
                                     "dieses dann mit dem Menüpunkt 'ERSETZEN' entsprechend umzuwandeln!"_cp});
        default: return true;
    }
    switch (verdict) {
        case CheckVerdict::WrongInput: _wronginpu(app, 1); return false;
        case CheckVerdict::NeedLetter: _wronginpu(app, 3); return false;
        case CheckVerdict::AskOverwrite:
            if (!ask_overwrite(app)) return false;
            // Only case 4 records the consent; case 2 expresses it by returning true.
            if (nr == 4) ctx.replace_confirmed = true;
            return true;
        default: return true;
    }
}

}  // namespace karteo
