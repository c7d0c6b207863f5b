/*
 * Checks what the user typed into a dialog field, shows the reason for a refusal and, for
 * directory and condition, also carries the entry out. The cell checks pass the entry and the last
 * key to a rule function and act on its verdict; only the duplicate search needs the table itself.
 * Checks that touch drives or directories remember the old state first and go back to it when they
 * refuse. _vali reaches the numbered cases by number, while dialogs may also call a check
 * directly, as changedir and _dbfnam do.
 */
#include "tables/validation.h"
#include "runtime/console/keys.h"
#include "runtime/value/text.h"

#include <vector>

#include "runtime/db/workspace.h"
#include "runtime/os/filesystem.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "ui/status.h"
#include "app/engine.h"
#include "tables/file_helpers.h"
#include "tables/structure_view.h"
#include "tables/validation_rules.h"
#include "ui/message_box.h"
#include "ui/native/drives.h"
#include "ui/dialog.h"

namespace karteo {

using namespace xb::literals;

namespace {

// Shows the lines with " ^Ok " after the tone, switches the cursor on and
// gives false, as every refusal of the cases below.
bool refuse(App& app, std::vector<std::string> lines, double freq, double dur) {
    app.console().tone(freq, dur);
    // Longer lists lose their tail, so the essential text belongs in the first five lines.
    if (lines.size() > 5) lines.resize(5);
    notice(app, lines);
    app.console().set_cursor(true);
    return false;
}

// Only WrongInput refuses; every other verdict passes. CheckDuplicate must therefore be handled
// before this call, as vali_field_name does.
bool verdict(App& app, CellVerdict v) {
    if (v == CellVerdict::WrongInput) {
        _wronginpu(app, 1);
        return false;
    }
    return true;
}

bool select_drive(xb::FileSystem& fs, char letter) {
    // chdrive takes an argument list, so the letter is wrapped as a list of one; arg has to live
    // until the call returns.
    xb::Value arg = xb::Value::chr(std::string(1, letter));
    return native::chdrive(fs, std::span<const xb::Value>(&arg, 1));
}

// These two give an empty string or 0 for a value of another type, so _vali can hand on whatever
// it was given without a type error.
std::string text_of(const xb::Value& v) { return v.is_text() ? v.text() : std::string(); }
double number_of(const xb::Value& v) { return v.type() == xb::Type::N ? v.number_value() : 0; }

const std::string kCheckYourself = "Bitte Ursache selbst überprüfen!"_cp;

}  // namespace

void _wronginpu(App& app, int nr) {
    static const std::string texts[] = {"Ihre Eingabe ist nicht korrekt!",
                                        "Dieser Feldname ist schon vorhanden!",
                                        "Der Feldbezeichner muß mit einem Buchstaben beginnen!"_cp};
    std::vector<std::string> lines;
    // A number outside 1 to 3 adds no line, which keeps the index into texts within its three
    // entries.
    if (nr >= 1 && nr <= 3) lines.push_back(texts[nr - 1]);
    app.console().tone(100, 2);
    ask(app, lines, {});  // no button: the line shows until a key or 3 seconds
    app.console().set_cursor(true);
}

bool vali_field_name(App& app, const std::string& entry, long row) {
    xb::Proc p(app.rt(), "_VALI");
    xb::WorkArea& area = workspace(app).current();
    // Without an open table the row count is 0, and a name that passes the rules is accepted
    // further down without a duplicate search.
    long rows = area.used() ? static_cast<long>(area.lastrec()) : 0;
    CellVerdict v = field_name_verdict(entry, app.console().last_key(), static_cast<int>(rows));
    if (v != CellVerdict::CheckDuplicate) return verdict(app, v);
    if (!area.used()) return true;

    // The entry is trimmed and put in capitals, the stored names are only trimmed: "ort " is found
    // as a duplicate of a stored ORT.
    std::string wanted = xb::upper(xb::trim(entry));
    // The search moves the record pointer. It is put back before the message appears, whether or
    // not a duplicate was found.
    std::uint32_t remembered = area.recno();
    bool exact = app.rt().settings().exact;
    app.rt().settings().exact = true;
    bool duplicate = false;
    for (area.go_top(); !area.eof(); area.skip(1)) {
        xb::Value name = area.get("FIELD_NAME");
        // The row being edited is left out, since an unchanged name would otherwise be reported as
        // its own duplicate.
        if (static_cast<long>(area.recno()) != row && xb::trim(text_of(name)) == wanted) {
            duplicate = true;
            break;
        }
    }
    app.rt().settings().exact = exact;
    area.go_to(remembered);
    if (duplicate) {
        _wronginpu(app, 2);
        return false;
    }
    return true;
}

bool vali_field_type(App& app, const std::string& entry) {
    return verdict(app, field_type_verdict(entry, app.console().last_key()));
}

bool vali_field_length(App& app, double length) {
    return verdict(app, field_length_verdict(length, app.console().last_key()));
}

bool vali_field_decimals(App& app, double decimals) {
    int key = app.console().last_key();
    // The length comes from the current row of the structure table, so the pointer must stand on
    // the row being edited. Without a table or a FIELD_LEN column the decimals are judged against
    // length 0.
    double length = 0;
    xb::WorkArea& area = workspace(app).current();
    if (area.used() && area.field_index("FIELD_LEN") >= 0) length = number_of(area.get("FIELD_LEN"));
    return verdict(app, field_decimals_verdict(decimals, length, key));
}

bool vali_table_name(App& app, const std::string& entry) {
    xb::Proc p(app.rt(), "_VALI");
    // After Esc the field may be left whatever it holds; the dialog itself evaluates the key.
    if (app.console().last_key() == xb::key::esc) return true;
    auto& g = app.globals();
    xb::FileSystem& fs = filesystem(app);
    TableNameParts parts = split_table_name(entry);

    // A drive or directory in the entry is tested by really changing to it and back. With C:
    // current in DATEN and a path on A:, A: is selected, its own directory noted, the path tried,
    // A:'s directory put back, C: selected again and C:\DATEN restored.
    if (parts.has_dir || parts.has_drive) {
        app.console().set_cursor(false);
        char old_drive = fs.current_drive();
        char target = parts.has_drive ? parts.drive : old_drive;
        std::string old_dir = fs.curdir(old_drive);
        if (parts.has_drive) {
            if (!select_drive(fs, parts.drive))
                return refuse(app, {"Das angegebene Laufwerk ist nicht gültig!"_cp, kCheckYourself}, 100, 1);
            xb::Value arg = xb::Value::chr(std::string(1, parts.drive));
            // Only A and B, the diskette drives, get the write test. When it fails no directory
            // has been changed yet, so going back to the old drive is enough.
            if ((parts.drive == 'A' || parts.drive == 'B') &&
                !native::drivereadw(fs, std::span<const xb::Value>(&arg, 1))) {
                select_drive(fs, old_drive);
                return refuse(app,
                              {"Auf das angegebene Laufwerk kann nicht geschrieben werden!", kCheckYourself},
                              100, 1);
            }
        }
        // The target drive's own directory is put back too, so that the
        // check leaves every drive as it found it.
        std::string target_dir = fs.curdir(target);
        int rc = native::chdir(fs, xb::Value::chr(parts.dir));
        // A failed change has left the directory alone, so only the drive is put back.
        if (rc < 0) {
            select_drive(fs, old_drive);
            return refuse(app, {"Fehler im angegebenen Verzeichnis!!!"}, 100, 1);
        }
        // The target drive's directory goes back first, then the old drive is selected. When both
        // are the same drive, the two paths are equal and the second change does no harm.
        fs.change_dir(std::string(1, target) + ":\\" + target_dir);
        select_drive(fs, old_drive);
        fs.change_dir(std::string(1, old_drive) + ":\\" + old_dir);
    }

    std::string file;
    // The verdict also fills file, the name used for the lookup below.
    if (table_name_verdict(parts.name, file) == TableNameVerdict::WrongInput) {
        _wronginpu(app, 1);
        return false;
    }
    if (fs.file_exists(g._dir + file)) {
        app.console().tone(100, 2);
        // The caret marks the answer letter: in " Ü^berschreiben " it stands before the b, so
        // overwriting is B. Every other answer keeps the user in the field.
        if (ask(app, {"Die angegebene Datei existiert schon!"}, {" Ü^berschreiben "_cp, " ^Abbrechen "})
                .is('B'))
            return true;
        app.console().set_cursor(true);
        return false;
    }
    return true;
}

bool vali_directory(App& app, const std::string& entry) {
    xb::Proc p(app.rt(), "_VALI");
    auto& g = app.globals();
    xb::FileSystem& fs = filesystem(app);
    app.console().set_cursor(false);
    DirectoryEntry d = split_directory_entry(entry);
    char old_drive = fs.current_drive();
    // A small letter is turned into its capital by its distance from a: c is 2 away, and A plus 2
    // is C.
    char letter = d.drive >= 'a' && d.drive <= 'z' ? static_cast<char>(d.drive - 'a' + 'A') : d.drive;
    // The entry must begin with a drive letter and colon: read otherwise, a
    // relative "DATEN" would select drive D: and change to "TEN".
    bool has_drive = d.trimmed.size() >= 2 && d.trimmed[1] == ':';
    // The colon test comes first, so an entry without a drive never reaches select_drive.
    if (!has_drive || !select_drive(fs, letter))
        return refuse(app, {"Das angegebene Laufwerk ist nicht gültig!"_cp, kCheckYourself}, 800, 2);
    // An entry that asks for no directory change counts as success with 0. The codes -3 and -5
    // correspond to the DOS errors for path not found and access denied, and both return to the
    // old drive before the message.
    int rc = d.change_dir ? native::chdir(fs, xb::Value::chr(d.path)) : 0;
    if (rc == -3) {
        select_drive(fs, old_drive);
        return refuse(app, {"Der angegebene Pfad konnte nicht gefunden werden!"}, 800, 2);
    }
    if (rc == -5) {
        select_drive(fs, old_drive);
        return refuse(app, {"Der Zugriff auf das angegebene Verzeichnis ist nicht möglich!"_cp, kCheckYourself},
                      800, 2);
    }
    // From here on the drive and directory have been changed, and the directory row, the default
    // directory and _dir must follow together, or tables would be sought in the old place.
    _aktdirect(app, "BG+/N", 1);
    app.rt().settings().default_dir = d.trimmed;
    g._dir = dir_prefix_of(d.trimmed);
    app.console().tone(100, 1);
    app.console().set_cursor(true);
    return true;
}

bool vali_condition(App& app, const std::string& entry, const ConditionQuery& query) {
    xb::Proc p(app.rt(), "_VALI");
    auto& g = app.globals();
    auto& con = app.console();
    // Another key gives false without tone or message, and the filter or index stays untouched.
    if (con.last_key() != xb::key::enter) return false;
    const std::string condition = xb::alltrim(entry);
    if (condition.empty())
        return refuse(app, {query.filter ? "Sie müssen eine Filterbedingung angeben!"_cp
                                         : "Sie müssen eine Indexbedingung angeben!"_cp},
                      100, 1);
    // The drive test stands before the Esc key is released, so a failure returns with the dialog's
    // key binding intact.
    if (!drive_read(app)) return false;
    con.clear_key(xb::key::esc);
    con.set_cursor(false);
    xb::WorkArea& area = workspace(app).current();
    if (query.filter) {
        app.rt().guarded([&] { area.set_filter(condition); });
    } else {
        // The bar is drawn only during this build, however it ends.
        struct Bar {
            bool& on;
            ~Bar() { on = false; }
        } bar{g._showbalke};
        g._showbalke = true;
        if (query.build_index) query.build_index(condition);
    }
    // -1 means not counted, as for an index or a filter without a counting function. Like a
    // positive count it leads to go_top below; only a count of 0 skips it.
    const long passing = query.filter && query.count_filter ? query.count_filter() : -1;
    // Esc was released for the work above, so that it would not clear the dialog's fields in the
    // middle of it. Here it gets its dialog meaning back.
    con.set_key(xb::key::esc, "_STOPDIR", [&app](const xb::KeyCall&) { _stopdir(app); });
    if (passing != 0) app.rt().guarded([&] { area.go_top(); });
    (query.filter ? g._filteron : g._indexon) = true;
    return true;
}

// value1 matters only in case 1, where it is the record number of the edited row; a value that is
// not a number becomes 0.
bool _vali(App& app, int nr, const xb::Value& value, const xb::Value& value1, const xb::Value&) {
    switch (nr) {
        case 1: return vali_field_name(app, text_of(value), static_cast<long>(number_of(value1)));
        case 2: return vali_field_type(app, text_of(value));
        case 3: return vali_field_length(app, number_of(value));
        case 4: return vali_field_decimals(app, number_of(value));
        case 5: return vali_table_name(app, text_of(value));
        case 6: return vali_directory(app, text_of(value));
        default: return true;
    }
}

}  // namespace karteo
