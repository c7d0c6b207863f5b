// The native helpers on Linux: directories and drives, the write test, the
// mouse layer's state, ATT and the cursor and EXACT switches.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "frame_support.h"
#include "shell/catalogue.h"
#include "tables/file_helpers.h"
#include "app/engine.h"
#include "ui/menu.h"
#include "ui/native/drives.h"
#include "ui/native/native.h"
#include "ui/window.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fsys = std::filesystem;

namespace {
// The directory iterator gives names in no fixed order, so they are sorted; two snapshots can then
// be compared with ==. Subdirectories are listed by name but not entered.
std::vector<std::string> names_in(const fsys::path& dir) {
    std::vector<std::string> v;
    for (const auto& e : fsys::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}
}  // namespace

TEST(FrameDrives, ChdirResults) {
    // The results start at values that differ from the expected ones, so a call that did not
    // happen makes the test fail.
    int missing = 1, not_text = 1, ok = 1;
    std::string dir_after_missing, dir_after_ok;
    Scenario s;
    fsys::create_directory(s.dir() / "UNTER");
    s.start_dialog([&](App& app) {
        auto& fs = app.rt().fs();
        const std::string before = fs.curdir();
        missing = native::chdir(fs, xb::Value::chr("GIBTESNICHT"));
        dir_after_missing = fs.curdir() == before ? "same" : fs.curdir();
        not_text = native::chdir(fs, xb::Value::number(5));
        ok = native::chdir(fs, xb::Value::chr("UNTER"));
        dir_after_ok = fs.curdir();
    });
    s.wait_exit();
    EXPECT_EQ(missing, -3);
    EXPECT_EQ(dir_after_missing, "same");
    EXPECT_EQ(not_text, -3);
    EXPECT_EQ(ok, 0);
    EXPECT_NE(dir_after_ok.find("UNTER"), std::string::npos);
}

TEST(FrameDrives, ChdirIntoADirectoryWithoutAccessIsMinus5) {
    if (geteuid() == 0) {
        // Root enters every directory: ask as an unprivileged user, in a
        // child process, in a directory that user can reach.
        char pattern[] = "/tmp/karteo-chdir-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fsys::path base = pattern;
        // mkdtemp opens the directory to its owner only. Without read and execute for others the
        // unprivileged child would already fail at base instead of at ZU.
        fsys::permissions(base, fsys::perms::owner_all | fsys::perms::group_read |
                                    fsys::perms::group_exec | fsys::perms::others_read |
                                    fsys::perms::others_exec);
        fsys::create_directory(base / "ZU");
        fsys::permissions(base / "ZU", fsys::perms::none);
        // Privileges are dropped in a child because that cannot be undone; the test process stays
        // root and can remove the directory afterwards.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: after setuid the process would no longer be allowed to change
            // it.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            xb::FileSystem fs("", base.string());
            const int denied = native::chdir(fs, xb::Value::chr("ZU"));
            const int missing = native::chdir(fs, xb::Value::chr("FEHLT"));
            // The child reports by exit code, since its variables are copies that the parent does
            // not see. _exit ends it without running the inherited exit handlers or flushing the
            // copied output buffers a second time.
            _exit(denied == -5 && missing == -3 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The directory is removed before the checks on the child, so that a failed ASSERT there
        // does not leave it behind.
        fsys::remove_all(base);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not drop privileges, 1: wrong results";
        return;
    }
    int result = 1;
    Scenario s;
    fsys::create_directory(s.dir() / "ZU");
    fsys::permissions(s.dir() / "ZU", fsys::perms::none);
    s.start_dialog([&](App& app) { result = native::chdir(app.rt().fs(), xb::Value::chr("ZU")); });
    s.wait_exit();
    fsys::permissions(s.dir() / "ZU", fsys::perms::owner_all);
    EXPECT_EQ(result, -5);
}

// No argument or an empty text gives 0, and a text counts by its first letter: "a" is 1, a path on
// C is 3. 259 is 256 + 3, and the 256 drops out. A logical value or a second argument gives -1.
TEST(FrameDrives, DriveArgumentsAndChdrive) {
    struct Case {
        std::vector<xb::Value> args;
        int number;
    } cases[] = {
        {{}, 0},
        {{xb::Value::chr("")}, 0},
        {{xb::Value::chr("a")}, 1},
        {{xb::Value::chr("C:\\")}, 3},
        {{xb::Value::number(259)}, 3},
        {{xb::Value::logical(true)}, -1},
        {{xb::Value::chr("c"), xb::Value::chr("d")}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(native::drive_number(c.args), c.number);
    // Each flag starts as the opposite of what is expected. Of the calls made here only the one
    // for C succeeds.
    bool q = true, current = true, c_drive = false;
    std::string name;
    Scenario s;
    s.start_dialog([&](App& app) {
        auto& fs = app.rt().fs();
        std::vector<xb::Value> qa{xb::Value::chr("q")};
        q = native::chdrive(fs, qa);
        current = native::chdrive(fs, {});
        std::vector<xb::Value> ca{xb::Value::chr("c")};
        c_drive = native::chdrive(fs, ca);
        name = native::drivename(fs);
    });
    s.wait_exit();
    EXPECT_FALSE(q);
    EXPECT_FALSE(current);
    EXPECT_TRUE(c_drive);
    EXPECT_EQ(name, "C");
}

TEST(FrameDrives, WriteTestsLeaveNothingBehind) {
    bool readw = false, read = false, deleted = false;
    Scenario s;
    // The user already owns a file with the name of the probe. The write test has to leave its
    // name and content as they were.
    s.write_file("_$._$", "user data");
    s.write_file("WEG.TXT", "x");
    const auto before = names_in(s.dir());
    s.start_dialog([&](App& app) {
        set_identity(app);
        readw = native::drivereadw(app.rt().fs(), {});
        read = drive_read(app);
        // del also answers true for a file that does not exist; the && lets deleted be true only
        // if both calls succeed.
        deleted = del(app, "WEG.TXT") && del(app, "GIBTESNICHT.TXT");
    });
    s.wait_exit();
    EXPECT_TRUE(readw);
    EXPECT_TRUE(read);
    EXPECT_TRUE(deleted);
    auto after = names_in(s.dir());
    auto expected = before;
    expected.erase(std::find(expected.begin(), expected.end(), "WEG.TXT"));
    EXPECT_EQ(after, expected);
    EXPECT_EQ(s.read_file("_$._$"), "user data");
}

TEST(FrameDrives, DriveReadAsksAgainWhenTheProbeCannotBeWritten) {
    bool result = true;
    Scenario s;
    // A directory in the probe's place: the probe cannot be written (even
    // by root), and the test must not remove what it did not make.
    fsys::create_directory(s.dir() / "_$._$");
    s.start_dialog([&](App& app) {
        // Only the vocabulary: INITIALIZE itself would already ask (it
        // erases the work files through DEL).
        set_identity(app);
        load_frame_styles(app.globals());
        dateneinle(app.globals(), true, "1994", "Karteo 1.28");
        result = drive_read(app);
    });
    EXPECT_GE(s.row_of("Schreibfehler!!!"), 0) << s.dump();
    // j tries again and meets the same directory, so the question returns, and at least two tones
    // have sounded by then; n gives up and drive_read answers false.
    s.type("j");
    EXPECT_GE(s.row_of("Schreibfehler!!!"), 0);
    EXPECT_GE(s.tones().size(), 2u);
    EXPECT_EQ(s.tones().back().frequency, 800);
    s.type("n");
    s.wait_exit();
    EXPECT_FALSE(result);
    EXPECT_TRUE(fsys::is_directory(s.dir() / "_$._$"));
}

TEST(FrameMouse, QueriesAnswerOnlyWhileActive) {
    int row_off = 0, row_on = -5;
    bool area_bad = true, area_ok = false, area_off = true;
    Scenario s;
    s.set_mouse(true);
    s.start_dialog([&](App& app) {
        EXPECT_EQ(native::mouseini(app), 2);
        native::mevent(app, 10);
        // 30 lies below the last screen row, 24, and the area is refused; with bottom row 20 it is
        // accepted.
        area_bad = native::mtextarea(app, 5, 10, 30, 70);
        area_ok = native::mtextarea(app, 5, 10, 20, 70);
        native::mtextarea(app);
        app.console().inkey(0);  // a click arrives
        row_on = native::meventrow(app);
        native::mouseoff(app);
        row_off = native::meventrow(app);
        area_off = native::mtextarea(app);
    });
    s.click(7, 33);
    s.wait_exit();
    EXPECT_FALSE(area_bad);
    EXPECT_TRUE(area_ok);
    EXPECT_EQ(row_on, 7);
    EXPECT_EQ(row_off, -1);
    EXPECT_FALSE(area_off);
}

TEST(FrameMouse, RightClickEventMaskButtonsAndReset) {
    int mask = -2;
    bool right = false, left = true, any = false, now_down = true, reset = false, reset_again = true;
    int row_after_reset = 0;
    Scenario s;
    s.set_mouse(true);
    s.start_dialog([&](App& app) {
        native::mouseini(app);
        // 10 is 2 + 8, the bits 1 and 3 of the mask counted from 0. These are the bits tested at
        // the end: bit 3 set by the right click, bit 1 clear.
        native::mevent(app, 10);
        app.console().inkey(0);  // a right click arrives
        mask = native::meventmsk(app);
        right = native::meventbut(app, 2);
        left = native::meventbut(app, 1);
        any = native::meventbut(app);
        // meventbut answers from the recorded event, mbutton from the present state, so after the
        // release they differ.
        now_down = native::mbutton(app);  // released again by now
        reset = native::mreset(app);
        row_after_reset = native::meventrow(app);
        // The first reset has already switched the layer off, so a second one answers false.
        reset_again = native::mreset(app);
    });
    s.click(4, 9, xb::mouse_button::right);
    s.wait_exit();
    EXPECT_TRUE(native::isbit(mask, 3)) << mask;  // 8: right button pressed
    EXPECT_FALSE(native::isbit(mask, 1));
    EXPECT_TRUE(right);
    EXPECT_FALSE(left);
    EXPECT_TRUE(any);
    EXPECT_FALSE(now_down);
    EXPECT_TRUE(reset);
    EXPECT_EQ(row_after_reset, -1);  // the reset leaves the layer inactive
    EXPECT_FALSE(reset_again);
}

TEST(FrameMouse, WithoutAMouseEverythingDoesNothing) {
    int ini = 0;
    bool on = true;
    Scenario s;
    s.set_mouse(false);
    s.start_dialog([&](App& app) {
        ini = native::mouseini(app);
        // || goes on only after a false, so the result is false only if all three calls ran and
        // answered false.
        on = native::mouseon(app) || native::mevent(app) || native::setmrc(app, 1, 1);
    });
    s.wait_exit();
    EXPECT_EQ(ini, -1);
    EXPECT_FALSE(on);
}

TEST(FrameScreen, FensterWithShadowStaysInsideItsRectangle) {
    Scenario s;
    start_after_init(s, [](App& app) {
        // The rectangle includes the shadow: for 5,10 to 15,40 the frame ends at row 14, column
        // 39. The returned text is the screen beneath, and rest_scree is given the same four
        // coordinates to put it back.
        std::string saved = fenster(app, 5, 10, 15, 40, app.globals()._fnwin, app.globals()._rtyp[1], true);
        EXPECT_EQ(app.globals()._mpos[1], 5);
        EXPECT_EQ(app.globals()._mpos[2], 10);
        app.console().inkey(0);
        rest_scree(app, 5, 10, 15, 40, saved);
        app.console().inkey(0);
    });
    EXPECT_EQ(s.char_at(5, 10), 254);   // close box
    EXPECT_EQ(s.char_at(14, 39), 0xBC);  // ╝ at (bottom - 1, right - 1)
    EXPECT_EQ(s.attr_at(15, 40), 8);
    EXPECT_EQ(s.attr_at(15, 11), 8);
    EXPECT_NE(s.attr_at(15, 10), 8);
    s.press(key::enter);
    EXPECT_EQ(s.char_at(5, 10), 0xB2);  // pattern back
    EXPECT_EQ(s.attr_at(15, 40), 3);
    s.press(key::enter);
    s.wait_exit();
}

TEST(FrameScreen, TogglemenuGeometryAndChoice) {
    int chosen = -1;
    Scenario s;
    start_after_init(s, [&](App& app) {
        // The ^ takes no cell. The longer entry has 27 characters and fills columns 48 to 74; one
        // blank and the frame follow, which puts the right corner in column 76. \x84 is ä in
        // CP437, and the escape ends before n because n is no hex digit.
        std::vector<std::string> items = {"^Textdatei erstellen", "Textdatei ^ansehen/ver\x84ndern"};
        chosen = togglemenu(app, 1, items, {"eins", "zwei"}, 6, 47);
    });
    EXPECT_EQ(s.char_at(5, 46), 254);   // close box on the corner
    EXPECT_EQ(s.char_at(8, 76), 0xD9);  // ┘
    EXPECT_EQ(s.attr_at(9, 77), 8);
    EXPECT_EQ(s.column_of(6, "Textdatei erstellen"), 48);
    EXPECT_EQ(s.row_of("eins"), 22);
    s.press(key::down);
    EXPECT_EQ(s.row_of("zwei"), 22);
    s.press(key::down);  // wraps to the first
    EXPECT_EQ(s.row_of("eins"), 22);
    // Entry 1 is current again after the wrap, so the 2 comes from the hotkey a of the second
    // entry; the result counts from 1.
    s.type("a");
    s.wait_exit();
    EXPECT_EQ(chosen, 2);
}

TEST(FrameScreen, TogglemenuCloseBoxAndEscAnswerZero) {
    struct Case {
        bool click;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        int chosen = -1;
        Scenario s;
        s.set_mouse(true);
        start_after_init(s, [&](App& app) {
            // The menu at 7,47 has its frame corner one row up and one column left, hence the
            // close box at 6,46.
            chosen = togglemenu(app, 1, {"^Summe/Mittelwert", "^Gruppenbildung"}, {"s", "g"}, 7, 47);
            app.console().inkey(0);
        });
        EXPECT_EQ(s.char_at(6, 46), 254) << s.dump();
        s.click(8, 47);  // the frame beside the entries: nothing
        EXPECT_EQ(s.char_at(6, 46), 254);
        if (c.click)
            s.click(6, 46);
        else
            s.press(key::esc);
        s.press(key::enter);
        s.wait_exit();
        EXPECT_EQ(chosen, 0) << (c.click ? "click" : "Esc");
    }
}

TEST(FrameScreen, BalkenDrawsOnlyWhileShownAndKeepsTheKey) {
    std::string text_key;
    double num_key = -1;
    Scenario s;
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        g._showbalke = true;
        g.lauf = 0;
        g.balken_lae = 0.5;  // two blocks per key
        app.console().set_pos(18, 10);
        // BALKEN sits inside a key expression, so its value must not change the key: with .T. it
        // adds an empty text and 'AB' stays, with .F. it adds 0 and 5 stays. One key at 0.5 per
        // block draws 1 / 0.5 = 2 blocks.
        text_key = app.rt().eval("'AB' + BALKEN(.T.)").text();
        g._showbalke = false;
        app.console().set_pos(19, 10);
        num_key = app.rt().eval("5 + BALKEN(.F.)").number_value();
        app.console().inkey(0);
    });
    EXPECT_EQ(s.char_at(18, 10), 219);
    EXPECT_EQ(s.char_at(18, 11), 219);
    EXPECT_NE(s.char_at(18, 12), 219);
    EXPECT_NE(s.char_at(19, 10), 219);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(text_key, "AB");
    EXPECT_EQ(num_key, 5);
}

TEST(FrameScreen, SetcursorAndSetexactReportTheSettingAfterTheChange) {
    bool c1 = true, c2 = false, e1 = false, e2 = true;
    Scenario s;
    s.start_dialog([&](App& app) {
        c1 = native::setcursor(app, false);
        // Without an argument the setting is reported and not changed.
        c2 = native::setcursor(app);
        e1 = native::setexact(app, true);
        e2 = native::setexact(app);
    });
    s.wait_exit();
    EXPECT_FALSE(c1);
    EXPECT_FALSE(c2);
    EXPECT_TRUE(e1);
    EXPECT_TRUE(e2);
}

TEST(FrameScreen, TachoDrawsABlockEachTimeTheCounterPassesTheStep) {
    bool result = false;
    Scenario s;
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        g.tlauf = 0;
        g.tb_laenge = 1.5;
        app.console().set_pos(18, 10);
        // Each call has to answer true, or && would skip the rest and the counter would stay below
        // 3.
        result = tacho(app) && tacho(app) && tacho(app);  // 3 records, step 1.5: 2 blocks
        app.console().inkey(0);
    });
    EXPECT_EQ(s.char_at(18, 10), 219);
    EXPECT_EQ(s.char_at(18, 11), 219);
    EXPECT_NE(s.char_at(18, 12), 219);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_TRUE(result);
}
