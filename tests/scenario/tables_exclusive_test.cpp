// Open mode of USENET against a second process, CREATE_ on a drive that
// cannot be written, the table-name check on a write-protected drive, and
// the directory change through the menu without a table open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "frame_support.h"
#include "tables_lock_holder.h"
#include "runtime/db/workspace.h"
#include "runtime/os/filesystem.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/table_helpers.h"
#include "tables/validation.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

std::string dos_path(const std::filesystem::path& host) {
    std::string s = host.string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return "C:" + s;
}

// Both flags open exclusively: while the table is open another process
// gets not even a shared lock; after closing it gets one.
TEST(TablesUsenet, EitherFlagHoldsTheTableExclusively) {
    for (bool flag : {true, false}) {
        Scenario s({"TYPES.DBF"});
        const std::string path = (s.dir() / "TYPES.DBF").string();
        bool shared_while_open = true, exclusive_while_open = true, shared_after_close = false;
        start_after_init(s, [&](App& app) {
            usenet(app, "TYPES.DBF", flag);
            shared_while_open = LockHolder(path, LOCK_SH).locked();
            exclusive_while_open = LockHolder(path, LOCK_EX).locked();
            workspace(app).current().close();
            shared_after_close = LockHolder(path, LOCK_SH).locked();
        });
        s.wait_exit();
        EXPECT_FALSE(shared_while_open) << flag;
        EXPECT_FALSE(exclusive_while_open) << flag;
        EXPECT_TRUE(shared_after_close) << flag;
    }
}

// A second process holding only a shared lock still blocks the open: the
// retry question comes as for an exclusive holder.
TEST(TablesUsenet, ASharedHolderAlsoMakesTheOpenRetry) {
    Scenario s({"TYPES.DBF"});
    LockHolder holder((s.dir() / "TYPES.DBF").string(), LOCK_SH);
    ASSERT_TRUE(holder.locked());
    bool broke = false;
    start_after_init(s, [&](App& app) {
        try {
            usenet(app, "TYPES.DBF", false);
        } catch (const xb::Break&) {
            broke = true;
        }
    });
    EXPECT_NE(s.row_of("Öffnen der Datenbank 'TYPES.DBF' zur Zeit"), -1) << s.dump();
    s.press(key::esc);  // Esc declines like "N"
    s.wait_exit();
    EXPECT_TRUE(broke);
}

// Drive A: mapped to a directory nobody can create files in: the write test
// of case 5 refuses, and the current drive is C: again afterwards.
TEST(ValidationTableNameDialog, WriteProtectedDriveA) {
    if (!std::filesystem::is_directory("/proc")) GTEST_SKIP() << "no /proc";
    Scenario s;
    setenv("KARTEO_DRIVES", "A=/proc", 1);
    bool result = true;
    char drive = 0;
    start_after_init(s, [&](App& app) {
        app.console().set_last_key(xb::key::enter);
        result = vali_table_name(app, "a:neu");
        drive = filesystem(app).current_drive();
    });
    EXPECT_NE(s.row_of("Auf das angegebene Laufwerk kann nicht geschrieben werden!"), -1) << s.dump();
    EXPECT_NE(s.row_of("Bitte Ursache selbst überprüfen!"), -1);
    s.press(key::enter);
    s.wait_exit();
    unsetenv("KARTEO_DRIVES");
    EXPECT_FALSE(result);
    EXPECT_EQ(drive, 'C');
}

// "Verzeichnis" from the menu with no table open: row 1 and _DIR follow
// the new directory, and "Öffnen" lists its tables.
TEST(ValidationDirectoryDialog, ChangeWithoutATableThroughTheMenu) {
    Scenario s({"TYPES.DBF"});
    std::filesystem::create_directory(s.dir() / "archiv");
    std::filesystem::copy_file(std::string(KARTEO_FIXTURE_DIR) + "/WIDE.DBF", s.dir() / "archiv" / "WIDE.DBF");
    start_program(s);
    ASSERT_NE(s.row_text(23).find("Keine Tabelle"), std::string::npos) << s.dump();
    s.type("z");
    ASSERT_EQ(s.column_of(14, "Verzeichnis:"), 15) << s.dump();
    s.type(dos_path(s.dir() / "archiv"));
    s.press(key::enter);
    EXPECT_EQ(s.column_of(14, "Verzeichnis:"), -1) << s.dump();
    EXPECT_NE(s.row_text(1).find("archiv"), std::string::npos) << s.dump();
    s.type("f");
    EXPECT_EQ(s.column_of(6, "WIDE.DBF"), 15) << s.dump();
    EXPECT_EQ(s.row_of("TYPES.DBF"), -1);
    s.press(key::enter);
    EXPECT_NE(s.row_text(23).find("WIDE"), std::string::npos) << s.dump();
}


// CREATE_ on a drive that cannot be written: the write question comes
// first; declining abandons the action and creates nothing.
TEST(TablesCreate, DeclinedDriveTestAbandonsAndCreatesNothing) {
    Scenario s;
    bool broke = false;
    start_after_init(s, [&](App& app) {
        // A directory in the probe's place: the probe cannot be written.
        std::filesystem::create_directory(s.dir() / "_$._$");
        try {
            create_(app, "NEU.DBF", "");
        } catch (const xb::Break&) {
            broke = true;
        }
    });
    EXPECT_NE(s.row_of("Schreibfehler!!!"), -1) << s.dump();
    s.type("n");
    s.wait_exit();
    EXPECT_TRUE(broke);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "NEU.DBF"));
    std::filesystem::remove(s.dir() / "_$._$");
}

}  // namespace
