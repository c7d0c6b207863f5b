// ACHOICE on the headless console, with a user function that records the
// modes it saw and answers like the program's field picker.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "runtime/forms/achoice.h"
#include "runtime/forms/read.h"
#include "widget_harness.h"

using namespace xb;
using xb::test::WidgetRun;

namespace {

using Call = std::tuple<int, int, int>;  // mode, item, row

const std::vector<std::string> kItems = {"eins", "zwei", "drei", "vier", "fuenf"};

// Holds what one picker run produced. The function from udf() keeps a pointer to this object, so
// the recorder has to outlive the run.
struct Recorder {
    std::vector<Call> calls;
    // Stays -1 until achoice() has returned, a value that none of the cases expects.
    int result = -1;
    // Wraps at both ends and takes Enter / Esc, like the field picker.
    AchoiceFunction udf(Runtime& rt) {
        return [this, &rt](int mode, int item, int row) {
            calls.emplace_back(mode, item, row);
            int k = rt.console().last_key();
            switch (mode) {
                // The wrap is done by a stuffed key: Up on item 1 gives mode 1, the function
                // queues Ctrl-PgDn and answers 2 to go on, and the picker then lands on item 5 in
                // row 2.
                case 1: rt.console().keyboard(std::string(1, static_cast<char>(key::ctrl_pgdn))); return 2;
                case 2: rt.console().keyboard(std::string(1, static_cast<char>(key::ctrl_pgup))); return 2;
                case 3:
                    // Answer 1 ends the picker with the current item, answer 0 ends it with result
                    // 0, and answer 2 keeps it open.
                    if (k == key::enter) return 1;
                    if (k == key::esc) return 0;
                    return 2;
                case 4: return 0;
                default: return 2;
            }
        };
    }
};

}  // namespace

TEST(Achoice, KeySequencesGiveModesAndResults) {
    // The window takes rows 5 to 7, so three of the five items show at a time and the row in a
    // call runs from 0 to 2.
    struct Case {
        const char* name;
        std::vector<bool> selectable;
        // The start position is clamped. Item 6 of 5 with row 9 opens on item 5 in row 2, and item
        // 2 with row 2 opens in row 1, because only one item lies above it.
        int first, window_row;
        std::vector<int> keys;
        // A mode 0 call follows each move and each key the function answered with 2. PgDn from
        // item 1 moves three items on to item 4; the last full window starts at item 3, so item 4
        // stands in row 1.
        std::vector<Call> calls;
        int result;
    } cases[] = {
        {"enter chooses", {}, 1, 0, {key::enter}, {{0, 1, 0}, {3, 1, 0}}, 1},
        {"esc cancels", {}, 1, 0, {key::esc}, {{0, 1, 0}, {3, 1, 0}}, 0},
        {"down twice", {}, 1, 0, {key::down, key::down, key::enter},
         {{0, 1, 0}, {0, 2, 1}, {0, 3, 2}, {3, 3, 2}}, 3},
        {"up on the first wraps through mode 1", {}, 1, 0, {key::up, key::enter},
         {{0, 1, 0}, {1, 1, 0}, {0, 5, 2}, {3, 5, 2}}, 5},
        {"down on the last wraps through mode 2", {}, 5, 2, {key::down, key::enter},
         {{0, 5, 2}, {2, 5, 2}, {0, 1, 0}, {3, 1, 0}}, 1},
        {"pgdn moves a window", {}, 1, 0, {key::pgdn, key::enter}, {{0, 1, 0}, {0, 4, 1}, {3, 4, 1}}, 4},
        {"ctrl-pgdn and ctrl-pgup", {}, 2, 1, {key::ctrl_pgdn, key::ctrl_pgup, key::enter},
         {{0, 2, 1}, {0, 5, 2}, {0, 1, 0}, {3, 1, 0}}, 1},
        {"a letter goes to the function", {}, 1, 0, {'d', key::enter}, {{0, 1, 0}, {3, 1, 0}, {0, 1, 0}, {3, 1, 0}}, 1},
        {"unselectable items are skipped", {true, false, true, true, false}, 1, 0,
         {key::down, key::down, key::down, key::enter},
         {{0, 1, 0}, {0, 3, 2}, {0, 4, 2}, {2, 4, 2}, {0, 1, 0}, {3, 1, 0}}, 1},
        {"one past the end opens on the last", {}, 6, 9, {key::enter}, {{0, 5, 2}, {3, 5, 2}}, 5},
        {"window row clamped to the rows above", {}, 2, 2, {key::enter}, {{0, 2, 1}, {3, 2, 1}}, 2},
        {"nothing selectable is mode 4", {false, false, false, false, false}, 1, 0, {}, {{4, 1, 0}}, 0},
    };
    for (const auto& c : cases) {
        // Declared before the run, so it is destroyed after it.
        Recorder rec;
        WidgetRun w;
        w.start([&](Runtime& rt) {
            rec.result = achoice(rt, 5, 10, 7, 20, kItems, c.selectable, rec.udf(rt), c.first, c.window_row);
        });
        for (int k : c.keys) w.press(k);
        // The picker has to return before its calls and result can be compared.
        w.finish();
        EXPECT_EQ(rec.calls, c.calls) << c.name;
        EXPECT_EQ(rec.result, c.result) << c.name;
    }
}

TEST(Achoice, DrawsTheWindowAndItsColours) {
    WidgetRun w;
    w.start([&](Runtime& rt) {
        // The attribute byte has the background in the high and the foreground in the low half:
        // GR+/B reads back as 0x1E, W/N as 0x07 and W+/R as 0x4F.
        rt.console().set_color("W/N,GR+/B,N,N,W+/R");
        // Row 0 is kept although only two items are left from item 4 on, so the third row of the
        // window stays blank.
        achoice(rt, 5, 10, 7, 20, kItems, {true, false, true, true, true}, {}, 4, 0);
    });
    EXPECT_EQ(w.text(5, 10, 11), "vier       ");  // opened on item 4, row 0
    EXPECT_EQ(w.text(6, 10, 11), "fuenf      ");
    EXPECT_EQ(w.text(7, 10, 11), "           ");
    EXPECT_EQ(w.attr(5, 10), 0x1Eu);
    EXPECT_EQ(w.attr(6, 10), 0x07u);
    w.press(key::up);
    w.press(key::up);  // item 2 cannot be chosen: straight to item 1
    EXPECT_EQ(w.text(5, 10, 4), "eins");
    EXPECT_EQ(w.text(6, 10, 4), "zwei");
    EXPECT_EQ(w.attr(5, 10), 0x1Eu);
    EXPECT_EQ(w.attr(6, 10), 0x4Fu);  // not selectable: unselected colour
    EXPECT_EQ(w.cursor_row(), 5);
    w.press(key::esc);
    w.finish();
}

// Without a function the picker decides itself: Enter returns the item, Esc returns 0, and a
// letter jumps to the next item starting with it in either case, so F finds fuenf.
TEST(Achoice, WithoutAUserFunctionEnterEscAndLetters) {
    struct Case {
        std::vector<int> keys;
        int result;
    } cases[] = {
        {{key::enter}, 1},
        {{key::esc}, 0},
        {{'d', key::enter}, 3},
        {{'F', key::enter}, 5},
        {{'z', 'z', key::enter}, 2},  // the next one starting with z: none after zwei, back to zwei
    };
    for (const auto& c : cases) {
        int result = -1;
        WidgetRun w;
        w.start([&](Runtime& rt) { result = achoice(rt, 1, 1, 3, 10, kItems); });
        for (int k : c.keys) w.press(k);
        w.finish();
        EXPECT_EQ(result, c.result);
    }
}

TEST(Achoice, SetKeyHandlersRunInsideWithTheCallersName) {
    // The starting text tells a handler that never ran from one that was given an empty name.
    std::string proc, var = "unset";
    int result = -1;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        // Names the calling procedure, which the handler must receive although achoice() is what
        // waits for the key.
        Proc p(rt, "DIRSMALL");
        rt.console().set_key(key::f1, "HELP", [&](const KeyCall& call) {
            proc = call.proc;
            var = call.var;
        });
        result = achoice(rt, 1, 1, 3, 10, kItems);
    });
    w.press(key::f1);
    // The handler returns into the picker, which must still be open and take the next keys.
    EXPECT_FALSE(w.finished());
    w.press(key::down);
    w.press(key::enter);
    w.finish();
    EXPECT_EQ(proc, "DIRSMALL");
    // No READ is active here, so there is no variable name to pass on.
    EXPECT_EQ(var, "");
    EXPECT_EQ(result, 2);
}

TEST(Achoice, UserFunctionMayChangeTheTextsItShows) {
    std::vector<std::string> items = {" 0 NAME", " 0 ORT"};
    WidgetRun w;
    w.start([&](Runtime& rt) {
        achoice(rt, 2, 2, 3, 12, items, {}, [&](int mode, int item, int) {
            if (mode == 3 && rt.console().last_key() == key::enter) {
                // Items count from 1 while the vector counts from 0. After Down and Enter item is
                // 2, and the three replaced characters turn " 0 ORT" into " 1 ORT". The picker
                // must show the caller's changed text once the function answers 2.
                items[item - 1].replace(0, 3, " 1 ");
                return 2;
            }
            return mode == 3 ? 0 : 2;
        });
    });
    w.press(key::down);
    w.press(key::enter);
    EXPECT_EQ(w.text(3, 2, 6), " 1 ORT");
    w.press(key::esc);
    w.finish();
}

// A picker opened from a form field's handler (the expression builder's
// field list): handlers inside it see the form's READVAR(), as HELP needs.
TEST(Achoice, HandlersInsideAPickerOverAReadSeeTheFieldsName) {
    std::string help_var = "unset";
    int picked = -1;
    Value cond = Value::chr("     ");
    WidgetRun w;
    w.start([&](Runtime& rt) {
        rt.console().set_key(key::f1, "HELP", [&](const KeyCall& call) { help_var = call.var; });
        // The picker runs nested inside the READ's key handler, so F1 pressed in it is handled
        // while the form field is still the current one.
        rt.console().set_key(key::f2, "BUILDER", [&](const KeyCall&) {
            picked = achoice(rt, 10, 10, 12, 20, kItems);
        });
        GetList gl(rt);
        gl.get(2, 2, cond, "_filter");
        gl.read();
    });
    w.press(key::f2);
    w.press(key::f1);
    w.press(key::down);
    w.press(key::enter);
    // Can be checked before the end because Enter closed only the picker; the Esc that follows
    // ends the READ.
    EXPECT_EQ(picked, 2);
    w.press(key::esc);
    w.finish();
    // The name given to get() in lower case arrives in upper case.
    EXPECT_EQ(help_var, "_FILTER");
}
