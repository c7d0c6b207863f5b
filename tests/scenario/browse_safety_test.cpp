// The browser keeps the user's work and the table's damage contained: a
// stored cell, a deletion, an Ins and a saved memo are in the file when the
// step ends (a killed process keeps them), a damaged memo marks its cell
// only, a failed memo save brings the editor back, and a scroll arrow
// steps one record per click and repeats only while held.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "browse/browser.h"
#include "frame_support.h"
#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/os/fault.h"
#include "runtime/os/filesystem.h"
#include "app/engine.h"
#include "tables/table_helpers.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// NOTIZ.DBF: NAME C 10, TEXT M, records N1..Nn with memo texts; the menu
// browser over it (data rows 10..17, scroll column 75, status on row 18).
void browse_notes(Scenario& s, int rows = 3, std::function<void(App&)> damage = {}) {
    start_after_init(s, [=](App& app) {
        xb::Workspace& ws = workspace(app);
        ws.create_table("NOTIZ.DBF", {{"NAME", 'C', 10, 0, 0}, {"TEXT", 'M', 10, 0, 0}});
        usenet(app, "NOTIZ.DBF", true);
        for (int i = 1; i <= rows; ++i) {
            appendnet(app);
            ws.current().put("NAME", xb::Value::chr("N" + std::to_string(i)));
            ws.current().put("TEXT", xb::Value::chr("text " + std::to_string(i)));
        }
        if (damage) damage(app);
        ws.current().go_top();
        app.globals().dateiname = "NOTIZ.DBF";
        MenuContext menu;
        proz2_1(app, menu);
    });
}

// The table as another process finds it on disk.
struct OnDisk {
    explicit OnDisk(const std::string& dir) : fs("", dir), ws(fs), env(ws) { ok = ws.use("NOTIZ"); }
    xb::FileSystem fs;
    xb::Workspace ws;
    xb::TableEnvironment env;
    bool ok = false;
    xb::WorkArea& a() { return ws.current(); }
};

// Runs the browser and the steps in a child process that then kills itself
// without closing anything; returns the working directory it left.
std::string killed_after(const std::function<void(Scenario&)>& steps) {
    int fds[2];
    if (::pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        auto* s = new Scenario;  // never destroyed: the process dies with it
        browse_notes(*s);
        steps(*s);
        std::string d = s->dir().string();
        if (::write(fds[1], d.data(), d.size()) < 0) ::_exit(2);
        ::close(fds[1]);
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    ::close(fds[1]);
    std::string dir;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) dir.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "child status " << status;
    return dir;
}

std::uint32_t header_count(const std::string& dbf) {
    std::string d;
    xb::host_read_file(dbf, d);
    if (d.size() < 8) return 0;
    return static_cast<unsigned char>(d[4]) | static_cast<unsigned char>(d[5]) << 8 |
           static_cast<unsigned char>(d[6]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(d[7])) << 24;
}

}  // namespace

TEST(BrowseWriteThrough, AKilledProgramKeepsWhatEachStepStored) {
    struct Case {
        const char* what;
        std::function<void(Scenario&)> steps;
        std::function<void(OnDisk&)> check;
    };
    const Case cases[] = {
        {"a stored cell",
         [](Scenario& s) {
             s.press(key::down);
             s.press(key::enter);
             s.type("Neu");
             s.press(key::enter);
         },
         [](OnDisk& t) {
             t.a().go_to(2);
             EXPECT_EQ(t.a().get("NAME").text(), "Neu       ");
         }},
        {"a deletion",
         [](Scenario& s) {
             s.press(key::del);
             s.type("j");
         },
         [](OnDisk& t) {
             t.a().go_to(1);
             EXPECT_TRUE(t.a().deleted());
         }},
        {"an Ins",
         [](Scenario& s) { s.press(key::ins); },
         [](OnDisk& t) { EXPECT_EQ(t.a().lastrec(), 4u); }},
        {"an Ins and its first cell",
         [](Scenario& s) {
             s.press(key::ins);
             s.type("Neu");
             s.press(key::enter);
         },
         [](OnDisk& t) {
             ASSERT_EQ(t.a().lastrec(), 4u);
             t.a().go_to(4);
             EXPECT_EQ(t.a().get("NAME").text(), "Neu       ");
         }},
        {"a saved memo",
         [](Scenario& s) {
             s.press(key::right);
             s.press(key::alt_m);
             s.type("Neu: ");
             s.press(key::esc);
             s.type("s");
         },
         [](OnDisk& t) {
             t.a().go_to(1);
             EXPECT_EQ(t.a().get("TEXT").text(), "Neu: text 1");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = killed_after(c.steps);
        ASSERT_FALSE(dir.empty());
        {
            OnDisk t(dir);
            ASSERT_TRUE(t.ok);
            // The header's count went with the records.
            EXPECT_EQ(header_count(dir + "/NOTIZ.DBF"), t.a().lastrec());
            c.check(t);
            // What was not touched is as it was.
            t.a().go_to(3);
            EXPECT_EQ(t.a().get("TEXT").text(), "text 3");
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

TEST(BrowseDamagedMemo, TheOtherFieldsShowAndAltMSaysSo) {
    Scenario s;
    browse_notes(s, 3, [](App& app) {
        // Record 2 points far beyond its memo file.
        xb::WorkArea& a = workspace(app).current();
        a.close();
        std::string d;
        xb::host_read_file("NOTIZ.DBF", d);
        d.replace(32 + 2 * 32 + 1 + 21 + 1 + 10, 10, "  99999999");
        xb::host_write_file_atomic("NOTIZ.DBF", d);
        usenet(app, "NOTIZ.DBF", true);
    });
    EXPECT_NE(s.column_of(10, "N1"), -1) << s.dump();
    EXPECT_NE(s.column_of(10, "<Memo>"), -1) << s.dump();
    EXPECT_NE(s.column_of(11, "N2"), -1) << s.dump();
    EXPECT_NE(s.column_of(11, "<defekt>"), -1) << s.dump();
    EXPECT_NE(s.column_of(12, "N3"), -1) << s.dump();
    EXPECT_NE(s.column_of(12, "<Memo>"), -1) << s.dump();
    EXPECT_EQ(s.row_of("CORRUPTION"), -1) << s.dump();
    s.press(key::down);
    s.press(key::right);
    s.press(key::alt_m);
    EXPECT_NE(s.row_of("Der Text dieses Memofeldes ist beschädigt und"), -1) << s.dump();
    s.type("n");
    EXPECT_EQ(s.row_of("Memofeldbearbeitung"), -1) << s.dump();
    // The rest of the table is usable: the next record's memo opens.
    s.press(key::down);
    s.press(key::alt_m);
    EXPECT_NE(s.row_of("Memofeldbearbeitung"), -1) << s.dump();
    s.press(key::f2);
    // A new text repairs the damaged one.
    s.press(key::up);
    s.press(key::alt_m);
    s.type("j");
    s.type("ersetzt");
    s.press(key::esc);
    s.type("s");
    EXPECT_NE(s.column_of(11, "<Memo>"), -1) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    for (const auto& e : std::filesystem::directory_iterator(s.dir()))
        EXPECT_NE(e.path().extension(), ".ERR") << e.path();
    OnDisk t(s.dir().string());
    ASSERT_TRUE(t.ok);
    t.a().go_to(2);
    EXPECT_EQ(t.a().get("TEXT").text(), "ersetzt");
}

TEST(BrowseDamagedMemo, AnEmptyMemoFileLeavesTheRecordsReadable) {
    Scenario s;
    browse_notes(s, 3, [](App& app) {
        workspace(app).current().close();
        xb::host_write_file_atomic("NOTIZ.DBT", "");
        usenet(app, "NOTIZ.DBF", true);
    });
    for (int row = 10; row <= 12; ++row) {
        EXPECT_NE(s.column_of(row, "N" + std::to_string(row - 9)), -1) << s.dump();
        EXPECT_NE(s.column_of(row, "<defekt>"), -1) << s.dump();
    }
    EXPECT_EQ(s.row_of("CORRUPTION"), -1) << s.dump();
    s.press(key::esc);
    s.wait_exit();
}

TEST(BrowseMemoSave, AFullDiskShowsTheErrorAndTheEditorComesBackWithTheText) {
    Scenario s;
    browse_notes(s);
    s.press(key::right);
    s.press(key::alt_m);
    s.type("Neu: ");
    s.press(key::esc);
    xb::fault::arm(xb::fault::Op::Write, 1, ENOSPC, true);
    s.type("s");
    EXPECT_NE(s.row_of("'DISK FULL ("), -1) << s.dump();
    EXPECT_NE(s.row_of("NOTIZ.DBT)'"), -1) << s.dump();
    EXPECT_EQ(s.row_of("/TMP"), -1) << s.dump();  // no host path
    s.type("o");
    xb::fault::disarm();
    EXPECT_NE(s.row_of("Memofeldbearbeitung"), -1) << s.dump();
    EXPECT_NE(s.row_of("Neu: text 1"), -1) << s.dump();
    s.press(key::esc);
    s.type("s");
    EXPECT_EQ(s.row_of("Memofeldbearbeitung"), -1) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    // The log that could not be written is gone.
    for (const auto& e : std::filesystem::directory_iterator(s.dir()))
        EXPECT_NE(e.path().extension(), ".ERR") << e.path();
    OnDisk t(s.dir().string());
    ASSERT_TRUE(t.ok);
    t.a().go_to(1);
    EXPECT_EQ(t.a().get("TEXT").text(), "Neu: text 1");
}

namespace {

xb::InputEvent mouse(int row, int col, int buttons, int mask) {
    xb::InputEvent ev;
    ev.kind = xb::InputEvent::Kind::Mouse;
    ev.mouse = {row, col, buttons, mask};
    return ev;
}

}  // namespace

TEST(BrowseScrollArrow, AClickReleasedLaterMovesOneRecord) {
    Scenario s;
    s.set_mouse(true);
    browse_notes(s, 20);
    s.pause_timed_waits(true);
    // Press on the bottom arrow; the release follows 100 ms later.
    s.send(mouse(17, 75, xb::mouse_button::left, xb::mouse_mask::left_pressed));
    s.wait_until_waiting();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 2◄"), 6) << s.dump();
    s.send(mouse(17, 75, 0, xb::mouse_mask::left_released));
    s.wait_until_waiting();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 2◄"), 6) << s.dump();
    // Held: one more record each 100 ms until the release.
    s.send(mouse(17, 75, xb::mouse_button::left, xb::mouse_mask::left_pressed));
    s.wait_until_waiting();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 3◄"), 6) << s.dump();
    const double t0 = s.now();
    s.release_timed_wait();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 4◄"), 6) << s.dump();
    s.release_timed_wait();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 5◄"), 6) << s.dump();
    EXPECT_NEAR(s.now() - t0, 0.2, 0.01);
    s.send(mouse(17, 75, 0, xb::mouse_mask::left_released));
    s.wait_until_waiting();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 5◄"), 6) << s.dump();
    // The top arrow likewise, one record back.
    s.send(mouse(10, 75, xb::mouse_button::left, xb::mouse_mask::left_pressed));
    s.wait_until_waiting();
    s.send(mouse(10, 75, 0, xb::mouse_mask::left_released));
    s.wait_until_waiting();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 4◄"), 6) << s.dump();
    s.pause_timed_waits(false);
    s.press(key::esc);
    s.wait_exit();
}
