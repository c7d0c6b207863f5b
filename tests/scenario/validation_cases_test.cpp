// The table-name and directory checks as the dialogs run them: messages,
// tones and what they leave behind on disk and in the program state.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame_support.h"
#include "runtime/os/filesystem.h"
#include "runtime/runtime.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "tables/structure_view.h"
#include "tables/validation.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// DOS form of a host directory (drive C: is the host root).
std::string dos_path(const std::filesystem::path& host) {
    // Only the separators change and the drive is put in front, so "/tmp/x" becomes "C:\tmp\x".
    // The host path has to be absolute: a relative one would come out as "C:x", with no root after
    // the colon.
    std::string s = host.string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return "C:" + s;
}

// Looks through all tones recorded so far, whatever their position, so other tones before or after
// do not matter. The exact comparison of doubles works because the expected values are small whole
// numbers.
bool has_tone(const Scenario& s, double f, double d) {
    for (const auto& t : s.tones())
        if (t.frequency == f && t.duration == d) return true;
    return false;
}

struct TableNameCase {
    std::string entry;        // "%D" stands for the scenario directory in DOS form
    // The expected return value depends on the answer as well as on the entry: "types" with the
    // same message gives true after 'b' and false after 'a'.
    bool result;
    std::string message;      // "" = none
    int answer;               // key that answers the message (0: it times out)
    // Zero in tone_f means the case makes no claim about tones; it does not assert silence.
    double tone_f, tone_d;
};

TEST(ValidationTableNameDialog, Cases) {
    const TableNameCase cases[] = {
        {"kunden", true, "", 0, 0, 0},
        {"kunden.sik", true, "", 0, 0, 0},
        {"types", true, "Die angegebene Datei existiert schon!", 'b', 100, 2},
        {"types", false, "Die angegebene Datei existiert schon!", 'a', 100, 2},
        {"types.dbf", false, "Die angegebene Datei existiert schon!", key::esc, 100, 2},
        {"*.DBF", false, "Ihre Eingabe ist nicht korrekt!", 0, 100, 2},
        {".dbf", false, "Ihre Eingabe ist nicht korrekt!", 0, 100, 2},
        {"m\xc3\xbcller", false, "Ihre Eingabe ist nicht korrekt!", 0, 100, 2},
        {"%D\\neu", false, "Ihre Eingabe ist nicht korrekt!", 0, 100, 2},
        {"Q:neu", false, "Das angegebene Laufwerk ist nicht gültig!", key::enter, 100, 1},
        {"C:\\keinverz\\neu", false, "Fehler im angegebenen Verzeichnis!!!", key::enter, 100, 1},
        // A drive without a directory part: the empty directory part fails.
        {"C:neu", false, "Fehler im angegebenen Verzeichnis!!!", key::enter, 100, 1},
        // "\" alone is the root: the change passes, the character check refuses.
        {"\\neu", false, "Ihre Eingabe ist nicht korrekt!", 0, 100, 2},
    };
    for (const auto& c : cases) {
        // A fresh scenario for each case keeps tones, directory and screen of one entry out of the
        // next. TYPES.DBF is there so that "types" and "types.dbf" meet an existing file.
        Scenario s({"TYPES.DBF"});
        std::string entry = c.entry;
        // rfind with position 0 matches at the start only. The directory is known only once the
        // scenario exists, so the placeholder is replaced here: "%D\neu" becomes the DOS path
        // followed by "\neu".
        if (entry.rfind("%D", 0) == 0) entry = dos_path(s.dir()) + entry.substr(2);
        // The program works with CP437 text, so the two UTF-8 bytes of the ü must become one
        // character before the check sees them.
        entry = xb::cp437_from_utf8(entry);
        // Starts as the opposite of the expected value, so a callback that never got to the check
        // fails the case.
        bool result = !c.result;
        char drive = 0;
        std::string dir_before, dir_after;
        // Must be set before the start: a message that closes by timeout then stays on the screen
        // until release_timed_wait, and the row check below cannot come too late.
        s.pause_timed_waits(true);
        start_after_init(s, [&](App& app) {
            // The check is called directly, without an input field before it, so the key that
            // would have ended the input is set by hand.
            app.console().set_last_key(xb::key::enter);
            dir_before = filesystem(app).current_dos_dir();
            result = vali_table_name(app, entry);
            dir_after = filesystem(app).current_dos_dir();
            drive = filesystem(app).current_drive();
        });
        // The check waits inside the callback while its message is up. It has to be answered or
        // released here, or wait_exit would wait for a program that cannot go on.
        if (!c.message.empty()) {
            EXPECT_NE(s.row_of(c.message), -1) << c.entry << "\n" << s.dump();
            if (c.answer == 0)
                s.release_timed_wait();
            else
                s.press(c.answer);
        }
        // The callback's variables are read only after this point, when the program has finished
        // writing them.
        s.wait_exit();
        EXPECT_EQ(result, c.result) << c.entry;
        EXPECT_EQ(dir_after, dir_before) << c.entry;  // case 5 changes no directory
        EXPECT_EQ(drive, 'C') << c.entry;
        if (c.tone_f > 0) {
            EXPECT_TRUE(has_tone(s, c.tone_f, c.tone_d)) << c.entry;
        }
    }
}

TEST(ValidationDirectoryDialog, RefusalsKeepTheDriveAndDirectory) {
    struct Case {
        std::string entry, message;
    } cases[] = {
        {"C:\\gibtesnicht\\auchnicht", "Der angegebene Pfad konnte nicht gefunden werden!"},
        {"Q:\\daten", "Das angegebene Laufwerk ist nicht gültig!"},
        {"C", "Das angegebene Laufwerk ist nicht gültig!"},      // no colon: no drive given
        {"CDATEN", "Das angegebene Laufwerk ist nicht gültig!"},
    };
    for (const auto& c : cases) {
        Scenario s;
        // All entries here are refused, so true is the value that shows a check that did not run.
        bool result = true;
        std::string dir_before, dir_after, prefix;
        start_after_init(s, [&](App& app) {
            dir_before = filesystem(app).current_dos_dir();
            result = vali_directory(app, c.entry);
            dir_after = filesystem(app).current_dos_dir();
            prefix = app.globals()._dir;
        });
        EXPECT_NE(s.row_of(c.message), -1) << c.entry << "\n" << s.dump();
        s.press(key::enter);
        s.wait_exit();
        EXPECT_FALSE(result);
        EXPECT_EQ(dir_after, dir_before);
        // A refused entry must not reach _DIR either, which would redirect later file access.
        EXPECT_EQ(prefix, "");
        EXPECT_TRUE(has_tone(s, 800, 2));
    }
}

TEST(ValidationDirectoryDialog, DriveAloneIsAcceptedWithoutChangingDirectory) {
    Scenario s;
    bool result = false;
    std::string dir_before, dir_after, prefix, def;
    start_after_init(s, [&](App& app) {
        dir_before = filesystem(app).current_dos_dir();
        result = vali_directory(app, "C:");
        dir_after = filesystem(app).current_dos_dir();
        prefix = app.globals()._dir;
        def = app.rt().settings().default_dir;
    });
    s.wait_exit();
    EXPECT_TRUE(result);
    EXPECT_EQ(dir_after, dir_before);
    // The two settings differ in form: _DIR gets a closing backslash so that a file name can be
    // appended, the default directory stays the bare drive.
    EXPECT_EQ(prefix, "C:\\");
    EXPECT_EQ(def, "C:");
    EXPECT_TRUE(has_tone(s, 100, 1));
}

// "Verzeichnis" from the menu with a table open: the table stays open, the
// directory row, _DIR and the next "Öffnen" follow the new directory.
TEST(ValidationDirectoryDialog, ChangeWithATableOpenThroughTheMenu) {
    Scenario s({"TYPES.DBF"});
    std::filesystem::create_directory(s.dir() / "archiv");
    // WIDE.DBF exists only in the new directory and TYPES.DBF only in the old one, so the file
    // list shows which of the two was read.
    std::filesystem::copy_file(std::string(KARTEO_FIXTURE_DIR) + "/WIDE.DBF", s.dir() / "archiv" / "WIDE.DBF");
    start_program(s);
    s.press(key::enter);  // Öffnen
    s.press(key::enter);  // TYPES.DBF
    ASSERT_NE(s.row_text(23).find("TYPES"), std::string::npos) << s.dump();
    s.type("z");          // Verzeichnis
    // The prompt's position tells whether the input box is open: column 15 of row 14 while it
    // asks, -1 once it has closed.
    EXPECT_EQ(s.column_of(14, "Verzeichnis:"), 15) << s.dump();
    s.type(dos_path(s.dir() / "archiv"));
    s.press(key::enter);
    EXPECT_EQ(s.column_of(14, "Verzeichnis:"), -1) << s.dump();
    EXPECT_NE(s.row_text(1).find("archiv"), std::string::npos) << s.dump();
    EXPECT_NE(s.row_text(23).find("TYPES"), std::string::npos) << s.dump();  // still open
    s.type("f");          // Öffnen lists the new directory
    EXPECT_EQ(s.column_of(6, "WIDE.DBF"), 15) << s.dump();
    EXPECT_EQ(s.row_of("TYPES.DBF"), -1);
    s.press(key::esc);
}

TEST(ValidationDirectoryDialog, EscLeavesEverythingAsItWas) {
    Scenario s;
    std::filesystem::create_directory(s.dir() / "archiv");
    // The prefix starts with a value the program never sets, so the empty string at the end proves
    // that changedir returned and _DIR was read.
    std::string dir_before, dir_after, prefix = "unset";
    start_after_init(s, [&](App& app) {
        dir_before = filesystem(app).current_dos_dir();
        changedir(app, 13, 13, app.globals()._fnwin);
        dir_after = filesystem(app).current_dos_dir();
        prefix = app.globals()._dir;
    });
    EXPECT_EQ(s.column_of(14, "Verzeichnis:"), 15) << s.dump();
    // Text is entered first so that Esc has something to discard.
    s.type("C:\\");
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(dir_after, dir_before);
    EXPECT_EQ(prefix, "");
}

// A second drive mapped through KARTEO_DRIVES: a missing directory there
// is refused and the current drive stays; an existing one becomes current.
TEST(ValidationDirectoryDialog, AnotherDrive) {
    Scenario s;
    std::filesystem::create_directories(s.dir() / "laufwerk_d" / "daten");
    const std::string mapping = "D=" + (s.dir() / "laufwerk_d").string();
    // The mapping has to be in the environment before the program starts. The variable belongs to
    // the whole test process, hence the unsetenv after the exit, which keeps drive D: out of later
    // tests.
    setenv("KARTEO_DRIVES", mapping.c_str(), 1);
    bool missing = true, existing = false;
    char drive_after_missing = 0, drive_after = 0;
    std::string prefix;
    start_after_init(s, [&](App& app) {
        // Both checks run in one callback. The first stops at its message until Enter is pressed
        // below; the second is accepted and needs no key, so one Enter is enough.
        missing = vali_directory(app, "D:\\gibtsnicht");
        drive_after_missing = filesystem(app).current_drive();
        existing = vali_directory(app, "d:\\daten");
        drive_after = filesystem(app).current_drive();
        prefix = app.globals()._dir;
    });
    EXPECT_NE(s.row_of("Der angegebene Pfad konnte nicht gefunden werden!"), -1) << s.dump();
    s.press(key::enter);
    s.wait_exit();
    unsetenv("KARTEO_DRIVES");
    EXPECT_FALSE(missing);
    EXPECT_EQ(drive_after_missing, 'C');
    EXPECT_TRUE(existing);
    EXPECT_EQ(drive_after, 'D');
    // The prefix keeps the lower-case letter as entered and gains a closing backslash, while
    // current_drive reports 'D'.
    EXPECT_EQ(prefix, "d:\\daten\\");
}

TEST(ValidationDirectoryDialog, CloseBoxClickActsAsEsc) {
    Scenario s;
    s.set_mouse(true);
    std::string prefix = "unset";
    start_after_init(s, [&](App& app) {
        changedir(app, 13, 13, app.globals()._fnwin);
        prefix = app.globals()._dir;
    });
    // Character 254 is the small square of CP437, drawn in the corner given to changedir as 13,
    // 13. The click below must hit this same cell.
    EXPECT_EQ(s.char_at(13, 13), 254) << s.dump();
    s.type("C:\\");
    s.click(13, 13);
    s.wait_exit();
    EXPECT_EQ(prefix, "");
}

}  // namespace
