/*
 * Feeds keys, mouse events and Alt-C into a Console through a HeadlessBackend and checks what
 * comes out of its waits. Input waits with the backend until the console fetches it into the
 * type-ahead; inkey takes keys from there as they are, while wait_key first runs the handlers
 * bound with set_key. Time is virtual, so a timed wait moves the clock on instead of sleeping, and
 * durations can be compared exactly. The later tests use the same setup for tones, rendering,
 * cursor, palette and pointer.
 */
#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/term/headless_backend.h"
#include "runtime/value/error.h"

namespace xb {
namespace {

// con has to stay the last member: members are built in the order of declaration, and it takes
// both others. It keeps reading settings afterwards, so a test may change f.settings at any time.
struct Fixture {
    Settings settings;
    HeadlessBackend backend;
    Console con{settings, &backend};
};

TEST(Typeahead, KeyboardReplacesWhatWasWaiting) {
    Fixture f;
    f.backend.send_key('a');
    f.backend.send_key('b');
    // next_key only looks: it fetches the key from the backend but does not use it up. keyboard
    // then drops 'a' as well as 'b', so the count is 3 and not 5.
    EXPECT_EQ(f.con.next_key(), 'a');  // now in the type-ahead
    f.con.keyboard("xy\x0d");
    EXPECT_EQ(f.con.typeahead_count(), 3);
    EXPECT_EQ(f.con.inkey(), 'x');
    EXPECT_EQ(f.con.inkey(), 'y');
    EXPECT_EQ(f.con.inkey(), 13);
    EXPECT_EQ(f.con.inkey(), 0);
    EXPECT_EQ(f.con.last_key(), 13);  // a key that was not there leaves LASTKEY
}

TEST(Typeahead, BytesAreKeyCodesAndEmptyTextEmpties) {
    Fixture f;
    // The bytes must be read as unsigned: 0x84 is key 132, where a signed char would make it a
    // negative code. The explicit length keeps the string independent of its content.
    f.con.keyboard(std::string("\x84\xff\x01", 3));
    EXPECT_EQ(f.con.inkey(), 0x84);
    EXPECT_EQ(f.con.inkey(), 255);
    EXPECT_EQ(f.con.inkey(), 1);
    f.con.keyboard("abc");
    f.backend.send_key('z');
    f.con.keyboard("");
    EXPECT_EQ(f.con.typeahead_count(), 0);
    EXPECT_EQ(f.con.inkey(), 0);  // the backend's waiting key went with it
}

TEST(Typeahead, HoldsFiftyKeysAndAMouseKeyNeverDisplacesOne) {
    Fixture f;
    // Keys past the limit are dropped from the end: of 60 only the first 50 stay.
    f.con.keyboard(std::string(60, 'k'));
    EXPECT_EQ(f.con.typeahead_count(), 50);
    f.con.set_mouse_events(mouse_mask::left_pressed);
    InputEvent click;
    click.kind = InputEvent::Kind::Mouse;
    click.mouse = {3, 4, mouse_button::left, mouse_mask::left_pressed};
    f.backend.send(click);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(f.con.inkey(), 'k') << i;
    // The click waited with the backend and arrives after the keys.
    EXPECT_EQ(f.con.inkey(), 255);
    EXPECT_EQ(f.con.mouse_event().row, 3);
    EXPECT_EQ(f.con.mouse_event().col, 4);
}

TEST(Inkey, TimeoutsRunOnTheClock) {
    Fixture f;
    double t0 = f.con.clock().now();
    // The wait ends with 0 because no key came, and the virtual clock has moved by the full 2.5
    // seconds. Without an argument inkey only polls, which differs from inkey(0), a wait without
    // end.
    EXPECT_EQ(f.con.inkey(2.5), 0);
    EXPECT_NEAR(f.con.clock().now() - t0, 2.5, 1e-9);
    EXPECT_EQ(f.con.inkey(), 0);  // no wait
    EXPECT_NEAR(f.con.clock().now() - t0, 2.5, 1e-9);
    // Key codes may be negative; only 0 means that no key came, so results must be compared with 0
    // and not tested for being positive.
    f.backend.send_key(-1);
    EXPECT_EQ(f.con.inkey(0.1), -1);
    EXPECT_EQ(f.con.last_key(), -1);
}

TEST(Inkey, RunsNoHandlerButTheSharedWaitDoes) {
    Fixture f;
    std::vector<KeyCall> calls;
    ASSERT_TRUE(f.con.set_key(key::f1, "HELP", [&](const KeyCall& c) { calls.push_back(c); }));
    f.backend.send_key(28);
    // inkey returns the key although F1 has a handler, so a program can read bound keys itself.
    EXPECT_EQ(f.con.inkey(0.5), 28);
    EXPECT_TRUE(calls.empty());

    f.backend.send_key(28);
    f.backend.send_key('q');
    // The context describes the place that waits; wait_key passes it on to the handler in the
    // KeyCall, next to the key.
    WaitContext ctx;
    ctx.proc = "SETZE_FILT";
    ctx.line = 42;
    ctx.var = "_BEDINGUNG";
    EXPECT_EQ(f.con.wait_key(ctx), 'q');  // F1 consumed by its handler
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].key, 28);
    EXPECT_EQ(calls[0].proc, "SETZE_FILT");
    EXPECT_EQ(calls[0].line, 42);
    EXPECT_EQ(calls[0].var, "_BEDINGUNG");
}

TEST(SetKey, HandlerKeysAreReadByTheWaitAndNestedWaitsSeeTheOwnKey) {
    Fixture f;
    // -100 is no key used here, so a handler that never ran cannot pass for one that read 255.
    int nested = -100, calls = 0;
    f.con.set_key(key::mouse, "_MOUSEPROZ", [&](const KeyCall&) {
        ++calls;
        f.backend.send_key(255);
        // While a handler runs, its key comes back from a nested wait as a plain key; otherwise
        // the handler would call itself without end. The time limit of 1 keeps a lost key from
        // blocking the test.
        nested = f.con.wait_key(WaitContext{}, 1);  // its own key is not handled again
        f.con.keyboard(std::string(1, 27));         // the click becomes Esc
    });
    f.con.keyboard(std::string(1, '\xff'));
    EXPECT_EQ(f.con.wait_key(WaitContext{}), 27);
    EXPECT_EQ(nested, 255);
    EXPECT_EQ(calls, 1);
}

TEST(SetKey, AHandlerThatBindsItsKeyToAnotherLetsTheOtherRunInItsWaits) {
    Fixture f;
    std::vector<std::string> calls;
    f.con.set_key(key::f1, "FILTERHELP", [&](const KeyCall&) {
        calls.push_back("FILTERHELP");
        // This replaces the binding of the lambda that is still running. The console has to keep
        // that callable alive until it returns, since the lines below go on using its captures.
        f.con.set_key(key::f1, "HELP", [&](const KeyCall&) { calls.push_back("HELP"); });
        f.backend.send_key(key::f1);
        f.backend.send_key('x');
        EXPECT_EQ(f.con.wait_key(WaitContext{}, 1), 'x');  // F1 ran HELP on the way
        // The name decides what counts as the handler's own, not the key or the function: this is
        // a new lambda, yet under the running handler's name it is not called, and "again" never
        // reaches calls.
        f.con.set_key(key::f1, "FILTERHELP", [&](const KeyCall&) { calls.push_back("again"); });
        f.backend.send_key(key::f1);
        EXPECT_EQ(f.con.wait_key(WaitContext{}, 1), key::f1);  // its own handler: not again
        f.backend.send_key('y');
    });
    f.backend.send_key(key::f1);
    EXPECT_EQ(f.con.wait_key(WaitContext{}), 'y');
    EXPECT_EQ(calls, (std::vector<std::string>{"FILTERHELP", "HELP"}));
}

TEST(SetKey, ThirtyTwoBindingsAtMost) {
    Fixture f;
    auto nop = [](const KeyCall&) {};
    // Binds the keys -1 to -32, which fills the table.
    for (int k = 0; k < 32; ++k) ASSERT_TRUE(f.con.set_key(-k - 1, "P" + std::to_string(k), nop)) << k;
    EXPECT_EQ(f.con.key_binding_count(), 32);
    // A full table refuses a new key and leaves it unbound, so callers have to look at the result.
    EXPECT_FALSE(f.con.set_key(key::alt_x, "PROZ1_10", nop));
    EXPECT_EQ(f.con.key_binding(301), "");
    // Rebinding a bound key is no new binding.
    EXPECT_TRUE(f.con.set_key(-5, "OTHER", nop));
    EXPECT_EQ(f.con.key_binding(-5), "OTHER");
    // Clearing a key frees its place for another one. The name given next in lower case is stored
    // in capitals.
    f.con.clear_key(-5);
    EXPECT_TRUE(f.con.set_key(key::alt_x, "proz1_10", nop));
    EXPECT_EQ(f.con.key_binding(301), "PROZ1_10");
    EXPECT_EQ(f.con.key_binding_count(), 32);
}

TEST(SetKey, TableSavesClearsAndRestoresAsOneText) {
    Fixture f;
    int help = 0, quit = 0;
    f.con.set_key(key::f1, "HELP", [&](const KeyCall&) { ++help; });
    f.con.set_key(key::alt_x, "PROZ1_10", [&](const KeyCall&) { ++quit; });
    // The text has its full 192 bytes with just two keys bound. It refers to handlers by number,
    // so the functions registered here must outlive clear_keys for restore_keys to find them
    // again.
    const std::string saved = f.con.save_keys();
    EXPECT_EQ(saved.size(), 192u);

    f.con.clear_keys();
    EXPECT_EQ(f.con.key_binding_count(), 0);
    // 0x1c is 28, the code of F1; with no binding left the wait returns it like any other key.
    f.con.keyboard(std::string("\x1c", 1));
    EXPECT_EQ(f.con.wait_key(WaitContext{}, 1), 28);
    EXPECT_EQ(help, 0);

    // A text one byte short is refused as a whole and leaves the table as it was.
    EXPECT_FALSE(f.con.restore_keys(saved.substr(0, 191)));
    EXPECT_EQ(f.con.key_binding_count(), 0);
    EXPECT_TRUE(f.con.restore_keys(saved));
    EXPECT_EQ(f.con.key_binding(28), "HELP");
    EXPECT_EQ(f.con.key_binding(301), "PROZ1_10");
    f.backend.send_key(301);
    f.backend.send_key(28);
    EXPECT_EQ(f.con.wait_key(WaitContext{}, 1), 0);  // both consumed, then the time ran out
    EXPECT_EQ(help, 1);
    EXPECT_EQ(quit, 1);
    // A table with handler numbers nobody registered binds nothing.
    EXPECT_TRUE(f.con.restore_keys(std::string(192, '\x7f')));
    EXPECT_EQ(f.con.key_binding_count(), 0);
}

TEST(Cancel, AltCEndsTheProgramOnlyWhileCancelIsOn) {
    Fixture f;
    InputEvent alt_c;
    // Alt-C arrives as a flag without a key code. With cancel off the event is used up silently:
    // the wait runs out and LASTKEY stays 0.
    alt_c.key = 0;
    alt_c.alt_c = true;
    f.settings.cancel = false;
    f.backend.send(alt_c);
    EXPECT_EQ(f.con.inkey(1), 0);
    EXPECT_EQ(f.con.last_key(), 0);
    f.backend.send_key(key::ctrl_c);
    EXPECT_EQ(f.con.inkey(1), 3);  // Ctrl-C is PgDn's code, never a signal

    f.settings.cancel = true;
    f.backend.send(alt_c);
    // The program ends by an exception thrown out of the wait, so the callers' destructors still
    // run on the way out.
    EXPECT_THROW(f.con.inkey(1), Quit);
}

TEST(Tone, RingsFromEightHundredAndWaitsTheDuration) {
    Fixture f;
    double t0 = f.con.clock().now();
    f.con.tone(100, 1);
    f.con.tone(800, 5);
    f.con.tone(799.5, 18.2);
    // Durations count in ticks of 1/18.2 second and each tone blocks until it is over: 24.2 ticks
    // make about 1.33 seconds. Tones below 800 stay silent but take their time as well.
    EXPECT_NEAR(f.con.clock().now() - t0, (1 + 5 + 18.2) / 18.2, 1e-9);
    EXPECT_EQ(f.backend.bells(), 1);
    ASSERT_EQ(f.con.tones().size(), 3u);
    EXPECT_EQ(f.con.tones()[1].frequency, 800);
    EXPECT_EQ(f.con.tones()[1].duration, 5);
}

TEST(Render, OnlyAtWaitsAndAtMostEveryFiftyMillisecondsDuringWork) {
    Fixture f;
    int start = f.backend.render_count();
    // say only changes the console's own screen; nothing is sent until a tick or a wait.
    for (int i = 0; i < 100; ++i) f.con.say(i % 25, 0, "work " + std::to_string(i));
    EXPECT_EQ(f.backend.render_count(), start);
    f.con.tick();
    EXPECT_EQ(f.backend.render_count(), start + 1);
    f.con.say(0, 0, "more");
    f.con.tick();  // too soon
    EXPECT_EQ(f.backend.render_count(), start + 1);
    // tick sends again once 0.05 seconds have passed since the last rendering, however much was
    // drawn in between.
    f.backend.virtual_clock().advance(0.05);
    f.con.tick();
    EXPECT_EQ(f.backend.render_count(), start + 2);
    f.con.inkey(1);  // nothing changed: nothing to send
    EXPECT_EQ(f.backend.render_count(), start + 2);
    f.con.say(1, 0, "x");
    f.con.inkey(1);
    EXPECT_EQ(f.backend.render_count(), start + 3);
    // The cells lie row by row, 80 to a row, so index 80 is row 1, column 0.
    EXPECT_EQ(f.backend.screen()[80].ch, 'x');
}

TEST(Render, CursorShowsWhereSetPosPutItAndOnlyWhileOn) {
    Fixture f;
    // set_cursor returns the former state, so a caller can restore it.
    EXPECT_TRUE(f.con.set_cursor(false));  // on at the start
    f.con.set_pos(7, 12);
    f.con.flush();
    EXPECT_FALSE(f.backend.cursor_visible());
    EXPECT_EQ(f.backend.cursor_row(), 7);
    EXPECT_EQ(f.backend.cursor_col(), 12);
    EXPECT_FALSE(f.con.set_cursor(true));
    f.con.say(3, 70, "0123456789ABC");  // leaves COL() beyond the screen
    f.con.flush();
    EXPECT_TRUE(f.backend.cursor_visible());
    EXPECT_EQ(f.backend.cursor_row(), 3);
    EXPECT_EQ(f.backend.cursor_col(), 79);  // drawn at the edge, COL() keeps 83
    EXPECT_EQ(f.con.col(), 83);
}

TEST(Palette, LevelsAreScaledAndClamped) {
    Fixture f;
    f.con.set_rgb(1, 0, 32, 62);
    // The colour number is clamped to 0 to 15 and a level to 63 before scaling: 70 becomes 63 and
    // then 255, and 10 * 255 / 63 = 40.5 rounds to 40.
    f.con.set_rgb(20, 70, 10, 10);  // colour 15, red 63
    auto p = f.backend.palette();
    EXPECT_TRUE(p[1].set);
    EXPECT_EQ(p[1].green, 130);  // 32 * 255 / 63 rounded
    EXPECT_EQ(p[1].blue, 251);
    EXPECT_EQ(p[15].red, 255);
    EXPECT_EQ(p[15].green, 40);
    f.con.restore_palette();
    EXPECT_FALSE(f.backend.palette()[1].set);
    EXPECT_EQ(f.backend.palette_resets(), 1);
}

TEST(Mouse, PressesMatchingTheMaskRecordAndAppendTheKey) {
    Fixture f;
    InputEvent ev;
    ev.kind = InputEvent::Kind::Mouse;
    ev.mouse = {5, 6, mouse_button::left, mouse_mask::left_pressed};
    f.backend.send(ev);
    // The click is dropped, not kept: asking for events afterwards does not bring it back.
    EXPECT_EQ(f.con.inkey(1), 0);  // no events asked for yet
    f.con.set_mouse_events(mouse_mask::left_pressed | mouse_mask::right_pressed);
    ev.mouse = {7, 8, 0, mouse_mask::moved};
    f.backend.send(ev);
    EXPECT_EQ(f.con.inkey(1), 0);  // motion only moves the pointer
    EXPECT_EQ(f.con.pointer_row(), 7);
    ev.mouse = {9, 10, mouse_button::right, mouse_mask::right_pressed};
    f.backend.send(ev);
    EXPECT_EQ(f.con.inkey(1), 255);
    EXPECT_EQ(f.con.mouse_event().mask, mouse_mask::right_pressed);
    EXPECT_EQ(f.con.mouse_event().buttons, mouse_button::right);
    // The limits are top, left, bottom and right. The pointer stood at 9, 10, outside of them, and
    // is moved at once to the nearest cell inside.
    f.con.confine_pointer(10, 20, 12, 30);
    EXPECT_EQ(f.con.pointer_row(), 10);
    EXPECT_EQ(f.con.pointer_col(), 20);
}

TEST(NoBackend, AWaitForEverIsAnErrorNotAHang) {
    Settings s;
    Console con(s);
    // Without a backend no key can come, but a wait with a limit still ends normally. With 0, the
    // wait without end, only an error can get the caller out.
    EXPECT_EQ(con.inkey(3), 0);
    EXPECT_THROW(con.inkey(0), Error);
}

}  // namespace
}  // namespace xb
