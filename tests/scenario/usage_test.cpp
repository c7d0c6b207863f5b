#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/runtime.h"
#include "app/app.h"
#include "shell/karteo.h"
#include "support/scenario.h"

namespace karteo {
namespace {

using test::Scenario;

}  // namespace

// Last directory name of a DOS path ending in "\" ("C:\TMP\X\" -> "X"),
// upper-cased names aside.
std::string app_dir_tail(const std::string& dos_dir) {
    std::string d = dos_dir;
    if (!d.empty() && d.back() == '\\') d.pop_back();
    return d.substr(d.find_last_of('\\') + 1);
}

namespace {

TEST(Usage, WithoutArgumentsTheSixLinesStandOnRowsOneToSix) {
    Scenario s;
    s.start({});
    EXPECT_EQ(s.row_text(0), std::string(80, ' '));
    const char* lines[] = {
        "F E H L E R  beim Aufruf von Karteo 1.28 !!!!",
        "",
        "Aufruf:    KRT1_28.EXE  WIN   .... Starten von Karteo 1.28 von Windows aus",
        "           KRT1_28.EXE  DOS   .... Starten von Karteo 1.28 von MS-DOS aus",
        "",
        "Weiter mit beliebiger Taste...",
    };
    for (int i = 0; i < 6; ++i) {
        std::string want = lines[i];
        want.resize(80, ' ');
        EXPECT_EQ(s.row_text(i + 1), want) << "row " << i + 1 << "\n" << s.dump();
    }
    EXPECT_EQ(s.row_text(7), std::string(80, ' '));
    auto tones = s.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].frequency, 800);
    EXPECT_EQ(tones[0].duration, 5);
    EXPECT_EQ(s.bells(), 1);
    // TONE(800, 5) waited 5 / 18.2 s before the text came.
    EXPECT_NEAR(s.now(), 5 / 18.2, 1e-9);
    EXPECT_FALSE(s.finished());
}

TEST(Usage, AnyKeyEndsWithStatusZeroAndEmptiesTheTypeahead) {
    for (int key : {int('x'), 13, 27, xb::key::f2, xb::key::alt_x}) {
        Scenario s;
        s.start({});
        // Keys typed ahead of the one that ends the wait are thrown away.
        s.backend().send_all({xb::InputEvent{xb::InputEvent::Kind::Key, key, false, {}},
                              xb::InputEvent{xb::InputEvent::Kind::Key, 'y', false, {}}});
        EXPECT_EQ(s.wait_exit(), 0) << key;
    }
    Scenario s;
    int left = -1;
    s.start_dialog([&](App& app) {
        karteo_main(app, {});
        left = app.console().typeahead_count();
    });
    s.backend().send_all({xb::InputEvent{xb::InputEvent::Kind::Key, 'x', false, {}},
                          xb::InputEvent{xb::InputEvent::Kind::Key, 'y', false, {}},
                          xb::InputEvent{xb::InputEvent::Kind::Key, 'z', false, {}}});
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(s.backend().queued_input(), 0);
}

TEST(Usage, AMouseClickAloneDoesNotEndIt) {
    Scenario s;
    s.start({});
    s.click(3, 3);  // no mouse events asked for: no key
    EXPECT_FALSE(s.finished());
    s.press(' ');
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(StartMode, WordsSetTheStartGlobals) {
    struct Case {
        std::vector<std::string> args;
        bool dos;
        std::string help;  // "" = the current directory
    };
    const Case cases[] = {
        {{"WIN"}, false, ""},
        {{"dos"}, true, ""},
        {{"DOSX"}, true, ""},
        {{"Do"}, false, ""},
        {{"DOS", "C:\\HILFE"}, true, "C:\\HILFE\\"},
        {{"win", "D:\\X", "extra"}, false, "D:\\X\\"},
    };
    for (const auto& c : cases) {
        Scenario s;
        App* running = nullptr;
        s.start_dialog([&](App& app) {
            running = &app;
            karteo_main(app, c.args);
        });
        // The program waits in its menu now; its state can be read.
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(s.finished()) << s.dump();
        const Globals& g = running->globals();
        EXPECT_EQ(g._versi1, "1994");
        EXPECT_EQ(g._versi2, "Karteo 1.28");
        EXPECT_EQ(g._bs, c.args[0]);
        EXPECT_EQ(g._dosjn, c.dos) << c.args[0];
        std::string curdir = running->rt().fs().current_dos_dir();
        EXPECT_EQ(g._wohelp, c.help.empty() ? curdir : c.help) << c.args[0];
        EXPECT_EQ(g._wohelp.back(), '\\');
    }
}

TEST(HelpDirectory, RootAndSubdirectory) {
    EXPECT_EQ(help_directory({"WIN"}, "C:\\"), "C:\\");
    EXPECT_EQ(help_directory({"WIN"}, "C:\\KARTEO\\"), "C:\\KARTEO\\");
    EXPECT_EQ(help_directory({"DOS", "C:\\HILFE"}, "C:\\KARTEO\\"), "C:\\HILFE\\");
}

}  // namespace
}  // namespace karteo

namespace karteo {
namespace {

TEST(TitleRow, WinStartsTheMainScreenWithTheCentredTitle) {
    struct Case {
        bool colour;
        std::uint8_t attr;
    };
    for (Case c : {Case{true, 0x5E}, Case{false, 0x70}}) {
        test::Scenario s;
        s.set_color(c.colour);
        s.start({"WIN"});
        EXPECT_EQ(s.column_of(0, "Karteo 1.28"), 34) << s.dump();
        EXPECT_EQ(s.attr_at(0, 0), c.attr);
        EXPECT_EQ(s.attr_at(0, 79), c.attr);
        EXPECT_TRUE(s.tones().empty());
        EXPECT_FALSE(s.finished());
    }
}

}  // namespace
}  // namespace karteo

namespace karteo {
namespace {

// A small wait loop of the kind READ and the list waits run: F1 bound to a
// handler that must see the caller's procedure, line and variable.
TEST(KeyWait, HandlerSeesTheCallersProcedureLineAndVariable) {
    test::Scenario s;
    std::vector<xb::KeyCall> calls;
    std::vector<int> keys;
    std::vector<std::string> inside;  // procedure stack as the handler saw it
    s.start_dialog([&](App& app) {
        auto& rt = app.rt();
        xb::Proc outer(rt, "menuechoic");
        xb::Proc p(rt, "setze_filt");
        p.line(17);
        rt.console().set_key(xb::key::f1, "HELP", [&](const xb::KeyCall& c) {
            calls.push_back(c);
            xb::Proc h(rt, "HELP");
            inside = {rt.proc_name(0), rt.proc_name(1), rt.proc_name(2), rt.proc_name(3)};
            rt.console().say(10, 10, "Hilfe");
        });
        for (;;) {
            int k = rt.wait_key("_BEDINGUNG");
            keys.push_back(k);
            if (k == xb::key::enter) break;
        }
        EXPECT_EQ(rt.proc_depth(), 2);
    });
    s.press(xb::key::f1);
    EXPECT_EQ(s.column_of(10, "Hilfe"), 10);  // drawn by the handler, shown at the next wait
    s.type("a");
    s.press(xb::key::enter);
    EXPECT_EQ(s.wait_exit(), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].proc, "SETZE_FILT");
    EXPECT_EQ(calls[0].line, 17);
    EXPECT_EQ(calls[0].var, "_BEDINGUNG");
    EXPECT_EQ(keys, (std::vector<int>{'a', 13}));  // F1 was consumed
    EXPECT_EQ(inside, (std::vector<std::string>{"HELP", "SETZE_FILT", "MENUECHOIC", ""}));
}

TEST(Harness, TimedWaitsPassUnlessPaused) {
    test::Scenario s;
    std::vector<int> got;
    s.start_dialog([&](App& app) {
        got.push_back(app.console().inkey(10));  // passes at once
        app.console().say(0, 0, "paused?");
        got.push_back(app.console().inkey(5));   // the test pauses here
        got.push_back(app.console().inkey(0));
    });
    // start_dialog returned at the first wait that blocks: INKEY(10) has
    // passed on virtual time already and INKEY(5) passed too (not paused).
    EXPECT_EQ(s.column_of(0, "paused?"), 0);
    EXPECT_NEAR(s.now(), 15, 1e-9);
    s.press('z');
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(got, (std::vector<int>{0, 0, 'z'}));

    test::Scenario p;
    p.pause_timed_waits(true);
    std::vector<int> got2;
    p.start_dialog([&](App& app) {
        got2.push_back(app.console().inkey(3));
        got2.push_back(app.console().inkey(3));
    });
    EXPECT_NEAR(p.now(), 0, 1e-9);
    p.press('k');                 // answers the first
    p.release_timed_wait();       // the second runs out
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_EQ(got2, (std::vector<int>{'k', 0}));
    EXPECT_NEAR(p.now(), 3, 1e-9);
}

}  // namespace
}  // namespace karteo

namespace karteo {
namespace {

TEST(Harness, FixturesAreCopiedAndTheProgramRunsInTheirDirectory) {
    namespace fs = std::filesystem;
    fs::path before = fs::current_path();
    fs::path dir;
    {
        test::Scenario s({"MEMOS.DBF", "MEMOS.DBT"});
        dir = s.dir();
        EXPECT_EQ(s.read_file("MEMOS.DBF").size(), fs::file_size(fs::path(KARTEO_FIXTURE_DIR) / "MEMOS.DBF"));
        std::string seen_dir;
        bool seen_table = false;
        s.start_dialog([&](App& app) {
            seen_dir = app.rt().fs().current_dos_dir();
            seen_table = app.rt().fs().file_exists("memos.dbf");
            app.console().inkey(0);
        });
        s.press(xb::key::enter);
        EXPECT_EQ(s.wait_exit(), 0);
        EXPECT_TRUE(seen_table);
        EXPECT_EQ(app_dir_tail(seen_dir), dir.filename().string());
    }
    EXPECT_FALSE(fs::exists(dir));  // removed with the scenario
    EXPECT_EQ(fs::current_path(), before);
}

TEST(Harness, AProgramStillWaitingIsEndedByTheDestructor) {
    test::Scenario s;
    s.start_dialog([](App& app) {
        for (;;) app.console().inkey(0);
    });
    EXPECT_FALSE(s.finished());
    // Leaving the scope must not hang or leave the thread behind.
}

}  // namespace
}  // namespace karteo
