// MEMOEDIT on the headless console: editing, saving, discarding, the user
// function's modes and answers, view mode.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/forms/memoedit.h"
#include "runtime/forms/read.h"
#include "widget_harness.h"

using namespace xb;
using xb::test::WidgetRun;

namespace {

using Call = std::tuple<int, int, int, int>;  // mode, line, col, LASTKEY()

// Answers like the text editor's user function: Ctrl-W ignored, F2 ends
// keeping the text, Esc ends dropping it, everything else default.
struct EditorFunction {
    std::vector<Call> calls;  // the non-idle calls
    int idle = 0;
    // The lambda holds this object and the Runtime by reference, so both must outlive the memoedit
    // call that uses it.
    MemoeditFunction fn(Runtime& rt) {
        return [this, &rt](int mode, int line, int col) {
            // Idle calls are counted apart from the others: their number is not fixed, so the
            // tests compare only the key calls exactly.
            if (mode == 0) {
                ++idle;
                return 0;
            }
            int k = rt.console().last_key();
            calls.emplace_back(mode, line, col, k);
            if (k == key::ctrl_w) return 32;
            if (k == key::f2) return 23;
            if (k == key::esc) return 27;
            return 0;
        };
    }
};

}  // namespace

// Mode 1 reports a key while the text is unchanged and mode 2 once it has been edited. Lines count
// from 1 and columns from 0, so {2, 1, 1} after typing x means edited, first line, behind the x.
// Letters, cursor keys and Enter are applied without a key call, while Ins, Ctrl-W and the unknown
// Alt-W do reach the function.
TEST(Memoedit, KeysModesAndTheReturnedText) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<int> keys;
        std::vector<Call> calls;
        const char* result;
    } cases[] = {
        {"f2 keeps the edits", "abc", {'x', key::f2}, {{2, 1, 1, key::f2}}, "xabc"},
        {"esc drops them", "abc", {'x', key::esc}, {{2, 1, 1, key::esc}}, "abc"},
        {"ctrl-w is ignored by the answer 32", "abc", {key::ctrl_w, key::down, 'y', key::f2},
         {{1, 1, 0, key::ctrl_w}, {2, 1, 1, key::f2}}, "yabc"},
        {"an unknown key only asks", "ab\r\ncd", {key::down, key::end, key::alt_w, key::f2},
         {{1, 2, 2, key::alt_w}, {1, 2, 2, key::f2}}, "ab\r\ncd"},
        {"ins toggles insert off", "abc", {key::ins, 'x', key::f2},
         {{1, 1, 0, key::ins}, {2, 1, 1, key::f2}}, "xbc"},
        {"enter splits the line", "abcd", {key::right, key::right, key::enter, key::f2},
         {{2, 2, 0, key::f2}}, "ab\r\ncd"},
    };
    for (const auto& c : cases) {
        EditorFunction ef;
        // No case expects this word, so a memoedit that did not return would show up in the
        // comparison.
        std::string result = "unset";
        WidgetRun w;
        w.start([&](Runtime& rt) {
            rt.settings().insert = true;
            // Rows 8 to 17 and columns 11 to 67 are inclusive and give a window of 10 rows by 57
            // columns.
            result = memoedit(rt, c.start, 8, 11, 17, 67, true, ef.fn(rt), 300, 5);
        });
        for (int k : c.keys) w.press(k);
        w.finish();
        EXPECT_EQ(ef.calls, c.calls) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_GT(ef.idle, 0) << c.name;
    }
}

// Without a user function the keys act by their defaults. Insert mode is on and the cursor starts
// at the front, so the typed word goes before "Text"; Esc gives back the starting text.
TEST(Memoedit, WithoutUserFunctionCtrlWSavesEscDiscards) {
    for (int end : {key::ctrl_w, key::esc}) {
        std::string result;
        WidgetRun w;
        w.start([&](Runtime& rt) {
            rt.settings().insert = true;
            result = memoedit(rt, "Text", 2, 2, 6, 30);
        });
        w.type("Neuer ");
        w.press(end);
        w.finish();
        EXPECT_EQ(result, end == key::ctrl_w ? "Neuer Text" : "Text");
    }
}

TEST(Memoedit, ScrollsSidewaysPastTheWindowAndWrapsAtTheLineLength) {
    WidgetRun w;
    w.start([&](Runtime& rt) {
        rt.settings().insert = true;
        memoedit(rt, "", 3, 5, 5, 14, true, {}, 300, 4);  // 10 columns, 3 rows
    });
    w.type("0123456789abcde");
    // After 15 characters the cursor is at text column 15, so the view starts at 15 - 10 + 1 = 6.
    // It shows "6" to "e" and one blank under the cursor, at screen column 5 + 9 = 14.
    EXPECT_EQ(w.text(3, 5, 10), "6789abcde ");  // the cursor column stays visible
    EXPECT_EQ(w.cursor_col(), 14);
    w.press(key::home);
    EXPECT_EQ(w.text(3, 5, 10), "0123456789");
    w.press(key::esc);
    w.finish();

    std::string result;
    WidgetRun wrap;
    wrap.start([&](Runtime& rt) {
        rt.settings().insert = true;
        // The window is 20 columns wide but the line length is 10, which shows that wrapping
        // follows the line length and not the window.
        result = memoedit(rt, "", 3, 5, 5, 24, true, {}, 10, 4);
    });
    wrap.type("aaaa bbbb cccc");
    EXPECT_EQ(wrap.text(3, 5, 10), "aaaa bbbb ");
    EXPECT_EQ(wrap.text(4, 5, 4), "cccc");
    wrap.press(key::ctrl_w);
    wrap.finish();
    EXPECT_EQ(result, "aaaa bbbb cccc");  // no soft break in the text
}

TEST(Memoedit, ViewModeScrollsAndLeavesWithEsc) {
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    std::string result;
    WidgetRun w;
    // The false after the coordinates selects view mode; the window has the four rows 2 to 5.
    w.start([&](Runtime& rt) { result = memoedit(rt, text, 2, 2, 5, 20, false); });
    EXPECT_EQ(w.text(2, 2, 7), "Zeile 1");
    w.press(key::down);
    EXPECT_EQ(w.text(2, 2, 7), "Zeile 2");
    w.press(key::pgdn);
    EXPECT_EQ(w.text(2, 2, 7), "Zeile 6");
    // Letters and Ctrl-Y, which would edit in the other mode, must leave both the view and the
    // text as they are.
    w.type("xyz");
    w.press(key::ctrl_y);
    EXPECT_EQ(w.text(2, 2, 7), "Zeile 6");
    w.press(key::esc);
    w.finish();
    EXPECT_EQ(result, text);
}

TEST(Memoedit, UserFunctionSeesTheCursorAsRowAndCol) {
    int row = -1, col = -1;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        memoedit(rt, "abc\r\ndef", 8, 11, 17, 67, true, [&](int mode, int, int) {
            // Idle calls must not record a position; the row and column kept are those of the last
            // key call, here the one for Esc.
            if (mode == 0) return 0;
            row = rt.console().row();
            col = rt.console().col();
            return rt.console().last_key() == key::esc ? 27 : 0;
        });
    });
    w.press({key::down, key::right, key::right, key::esc});
    w.finish();
    // The screen position is the window's corner plus the cursor: row 8 + 1 = 9, column 11 + 2 =
    // 13.
    EXPECT_EQ(row, 9);
    EXPECT_EQ(col, 13);
}

TEST(Memoedit, FifteenThousandBytesEditAndComeBackWhole) {
    std::string text;
    while (text.size() < 15000) text += "Das ist eine Zeile eines langen Textes mit Inhalt.\r\n";
    // A full line takes 52 bytes, so the cut at 15000 leaves 288 lines and 24 bytes of the next.
    // The text therefore ends without a line break, and the "!" typed after Ctrl-PgDn becomes its
    // very last byte.
    text.resize(15000);
    std::string result;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        rt.settings().insert = true;
        result = memoedit(rt, text, 8, 11, 17, 67, true, {}, 300, 5);
    });
    w.press(key::ctrl_pgdn);
    w.type("!");
    w.press(key::ctrl_pgup);
    w.type("<");
    w.press(key::ctrl_w);
    w.finish();
    EXPECT_EQ(result, "<" + text + "!");
}

// The user function may run its own form input (the save question of the
// text editor): on Esc it asks in a READ, and the editor ends or goes on
// by the answer, then redraws its text over the question.
TEST(Memoedit, UserFunctionRunsItsOwnReadOnEsc) {
    for (char answer : {'S', 'A'}) {
        std::string result = "unset";
        WidgetRun w;
        w.start([&](Runtime& rt) {
            rt.settings().insert = true;
            rt.settings().confirm = true;  // the answer is confirmed with Enter
            result = memoedit(rt, "Brief", 3, 2, 6, 30, true, [&](int mode, int, int) {
                // Every key but Esc keeps its default, and this is why Ctrl-W can still save in
                // the second round.
                if (mode == 0 || rt.console().last_key() != key::esc) return 0;
                Value choice = Value::chr(" ");
                GetList ask(rt);
                // The question is placed at the editor's own top left corner, so it covers the
                // text, and the later check of that spot proves a redraw.
                ask.say_get(3, 2, "Speichern?", choice, "_WAHL", "!");
                ask.read();
                // 23 ends the editor with the edited text; 32 ignores the Esc and lets editing go
                // on.
                return choice.text() == "S" ? 23 : 32;
            });
        });
        w.type("Mein ");
        w.press(key::esc);
        EXPECT_EQ(w.text(3, 2, 10), "Speichern?");
        // Adding 32 makes an ASCII capital lower case, 'S' (83) to 's' (115). The "!" picture
        // turns it back into a capital, which the comparison with "S" needs.
        w.type(std::string(1, static_cast<char>(answer + 32)));  // typed in lower case
        w.press(key::enter);
        if (answer == 'A') {
            // The answer A leaves the editor running, so it needs the Ctrl-W below to end, while S
            // has already ended it.
            EXPECT_FALSE(w.finished());
            EXPECT_EQ(w.text(3, 2, 10), "Mein Brief");  // the editor redrew its text
            w.press(key::ctrl_w);
        }
        w.finish();
        EXPECT_EQ(result, "Mein Brief") << answer;
    }
}

// Idle (mode 0) comes only once the type-ahead is empty: keys queued before
// the editor starts are all applied before the first idle call.
TEST(Memoedit, IdleWaitsUntilTheTypeAheadIsProcessed) {
    std::vector<std::pair<int, int>> idle;  // line, col
    WidgetRun w;
    w.start([&](Runtime& rt) {
        rt.settings().insert = true;
        // The keys must be queued before memoedit is entered, or an idle call could come before
        // the first of them.
        rt.console().keyboard("abc\rde");
        memoedit(rt, "", 3, 2, 6, 30, true, [&](int mode, int line, int col) {
            if (mode == 0) idle.emplace_back(line, col);
            return rt.console().last_key() == key::esc ? 27 : 0;
        });
    });
    w.press(key::esc);
    w.finish();
    ASSERT_FALSE(idle.empty());
    EXPECT_EQ(idle.front(), (std::pair<int, int>{2, 2}));
}
