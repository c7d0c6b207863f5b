// READ on the headless console: fields typed into, left and refused as a
// user would do it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "runtime/forms/read.h"
#include "widget_harness.h"

using namespace xb;
using xb::test::WidgetRun;

namespace {

struct Form {
    Value a = Value::chr("     ");
    Value b = Value::chr("     ");
    int last = -1;
    bool upd = false;
};

void german(Runtime& rt) {
    rt.settings().date_format = DateFormat::German;
    rt.settings().century = true;
    rt.settings().confirm = true;
    rt.settings().bell = false;
}

}  // namespace

TEST(Read, HowTheReadEndsDecidesWhatIsAssigned) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        const char* a;
        const char* b;
        int last;
        bool finished;
    } cases[] = {
        {"enter through both", {'x', key::enter, 'y', key::enter}, "x    ", "y    ", key::enter, true},
        {"down on the last ends", {'x', key::down, 'y', key::down}, "x    ", "y    ", key::down, true},
        {"up on the first ends", {'x', key::up}, "x    ", "     ", key::up, true},
        {"pgdn ends at once", {'x', key::pgdn}, "x    ", "     ", key::pgdn, true},
        {"ctrl-w ends", {'x', key::enter, 'y', key::ctrl_w}, "x    ", "y    ", key::ctrl_w, true},
        {"esc drops the field's text", {'x', key::enter, 'y', key::esc}, "x    ", "     ", key::esc, true},
        {"up goes back", {'x', key::enter, key::up, 'z', key::pgup}, "z    ", "     ", key::pgup, true},
        {"enter on the first only", {'x', key::enter}, "x    ", "     ", 0, false},
    };
    for (const auto& c : cases) {
        Form f;
        WidgetRun w;
        w.start([&](Runtime& rt) {
            german(rt);
            GetList gl(rt);
            gl.get(3, 10, f.a, "A");
            gl.get(4, 10, f.b, "B");
            f.last = gl.read();
            f.upd = updated(rt);
        });
        for (int k : c.keys) w.press(k);
        EXPECT_EQ(w.finished(), c.finished) << c.name;
        if (!c.finished) continue;
        w.finish();
        EXPECT_EQ(f.a.text(), c.a) << c.name;
        EXPECT_EQ(f.b.text(), c.b) << c.name;
        EXPECT_EQ(f.last, c.last) << c.name;
        EXPECT_TRUE(f.upd) << c.name;
    }
}

TEST(Read, ValidRefusesUntilTheValueIsAcceptedAndNeverRunsOnEsc) {
    Value v = Value::chr("   ");
    std::vector<std::string> seen;
    int valid_row = -1, valid_col = -1;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        german(rt);
        GetList gl(rt);
        gl.get(5, 20, v, "_NAME", "", [&] {
            seen.push_back(v.text());
            valid_row = rt.console().row();
            valid_col = rt.console().col();
            return v.text() == "ok ";
        });
        gl.read();
    });
    w.type("no");
    w.press(key::enter);
    EXPECT_FALSE(w.finished());                 // refused: still in the field
    EXPECT_EQ(w.cursor_col(), 22);              // the cursor where it was
    w.press({key::home, key::ctrl_y});
    w.type("ok");
    w.press(key::enter);
    w.finish();
    EXPECT_EQ(seen, (std::vector<std::string>{"no ", "ok "}));
    EXPECT_EQ(valid_row, 5);
    EXPECT_EQ(valid_col, 20);

    Value e = Value::chr("old");
    int calls = 0;
    WidgetRun esc;
    esc.start([&](Runtime& rt) {
        german(rt);  // with SET CONFIRM OFF "new" would fill and leave the field
        GetList gl(rt);
        gl.get(1, 1, e, "E", "", [&] { return ++calls, false; });
        gl.read();
    });
    esc.type("new");
    esc.press(key::esc);
    esc.finish();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(e.text(), "old");
}

TEST(Read, HandlerSeesTheTypedTextAndTheFieldFollowsItsChanges) {
    Value v = Value::chr("          ");
    std::string handler_saw, handler_var, handler_proc;
    int handler_row = -1;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        german(rt);
        Proc p(rt, "SETZE_FILT");
        rt.console().set_key(key::f2, "BUILDER", [&](const KeyCall& call) {
            handler_saw = v.text();
            handler_var = readvar(rt);
            handler_proc = call.proc;
            handler_row = rt.console().row();
            v = Value::chr("abc+def   ");  // the builder inserts text
            rt.console().keyboard("!");    // and queues a key
        });
        GetList gl(rt);
        gl.get(2, 5, v, "_filter", "@S6");
        gl.read();
    });
    w.type("abc");
    w.press(key::f2);
    EXPECT_EQ(handler_saw, "abc       ");
    EXPECT_EQ(handler_var, "_FILTER");
    EXPECT_EQ(handler_proc, "SETZE_FILT");
    EXPECT_EQ(handler_row, 2);
    // The field re-read the variable, kept its cursor (column 3) and typed
    // the queued key there.
    EXPECT_EQ(w.text(2, 5, 6), "abc!de");
    w.press(key::enter);
    w.finish();
    EXPECT_EQ(v.text(), "abc!def   ");
}

TEST(Read, ClearGetsFromAHandlerEndsWithoutValid) {
    Value v = Value::chr("    ");
    Value second = Value::chr("    ");
    int valid_calls = 0;
    int last = 0;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        rt.console().set_key(key::pgdn, "ESCDRUCK", [&](const KeyCall&) { clear_gets(rt); });
        GetList gl(rt);
        gl.get(2, 5, v, "V", "", [&] { return ++valid_calls, true; });
        gl.get(3, 5, second, "W");
        last = gl.read();
    });
    w.type("zz");
    w.press(key::pgdn);
    w.finish();
    EXPECT_EQ(valid_calls, 0);
    EXPECT_EQ(last, key::pgdn);
    EXPECT_EQ(v.text(), "zz  ");  // assigned before the handler ran
}

TEST(Read, EscAfterAHandlerRestoresTheVariable) {
    Value v = Value::chr("orig");
    WidgetRun w;
    w.start([&](Runtime& rt) {
        rt.console().set_key(key::f1, "HELP", [](const KeyCall&) {});
        GetList gl(rt);
        gl.get(2, 5, v, "V");
        gl.read();
    });
    w.type("xy");
    w.press(key::f1);
    w.press(key::esc);
    w.finish();
    EXPECT_EQ(v.text(), "orig");
}

TEST(Read, ImpossibleDateCannotBeLeft) {
    Value d = Value::date(0);
    WidgetRun w;
    w.start([&](Runtime& rt) {
        german(rt);
        GetList gl(rt);
        gl.get(4, 4, d, "D");
        gl.read();
    });
    w.type("31022026");
    w.press(key::enter);
    EXPECT_FALSE(w.finished());
    EXPECT_EQ(w.text(4, 4, 10), "31.02.2026");  // the typed text stays
    w.press(key::home);
    w.type("28");
    w.press(key::enter);
    w.finish();
    EXPECT_EQ(date_to_dtos(d.julian()), "20260228");
}

TEST(Read, WithoutConfirmAFullFieldMovesOn) {
    Value a = Value::chr("  ");
    Value b = Value::chr("  ");
    WidgetRun w;
    w.start([&](Runtime& rt) {
        rt.settings().confirm = false;
        GetList gl(rt);
        gl.get(1, 1, a, "A");
        gl.get(2, 1, b, "B");
        gl.read();
    });
    w.type("abcd");
    w.finish();
    EXPECT_EQ(a.text(), "ab");
    EXPECT_EQ(b.text(), "cd");
}

TEST(Read, ActiveFieldEnhancedOthersUnselectedLabelBeforeTheField) {
    Value a = Value::chr("aa");
    Value b = Value::chr("bb");
    WidgetRun w;
    w.start([&](Runtime& rt) {
        rt.console().set_color("W/N,GR+/B,N,N,W+/R");
        GetList gl(rt);
        gl.say_get(6, 10, "Name:", a, "A");
        gl.say_get(7, 10, "Ort:", b, "B");
        gl.read();
    });
    EXPECT_EQ(w.text(6, 10, 8), "Name: aa");
    EXPECT_EQ(w.text(7, 10, 7), "Ort: bb");
    EXPECT_EQ(w.attr(6, 16), 0x1Eu);  // GR+/B: the active field
    EXPECT_EQ(w.attr(7, 15), 0x4Fu);  // W+/R: unselected
    EXPECT_EQ(w.attr(6, 10), 0x07u);  // the label in the standard colour
    EXPECT_EQ(w.cursor_row(), 6);
    EXPECT_EQ(w.cursor_col(), 16);
    w.press(key::enter);
    EXPECT_EQ(w.attr(6, 16), 0x4Fu);
    EXPECT_EQ(w.attr(7, 15), 0x1Eu);
    w.press(key::enter);
    w.finish();
}

TEST(Read, UpdatedIsFalseWhenNothingWasTyped) {
    Value a = Value::chr("abc");
    bool upd = true;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        GetList gl(rt);
        gl.get(1, 1, a, "A");
        gl.read();
        upd = updated(rt);
    });
    w.press({key::right, key::end, key::enter});
    w.finish();
    EXPECT_FALSE(upd);
}

TEST(Say, PrinterDeviceGetsThePositionedText) {
    xb::test::TempDir dir;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            rt.printer().set_printer_to("LISTE");
            rt.printer().set_device(true);
            say(rt, 1, 2, Value::number(12.5, 6, 2), "999.99");
            rt.printer().set_device(false);
            say(rt, 3, 4, Value::chr("screen"), "@!");
            rt.printer().set_printer_to("");
        },
        dir.str());
    w.finish();
    std::string bytes;
    ASSERT_TRUE(host_read_file(dir.file("LISTE.PRN"), bytes));
    EXPECT_EQ(bytes, "\r\n   12.50");
    EXPECT_EQ(w.text(3, 4, 6), "SCREEN");
}

// A letter bound to a handler (the type cell of a structure editor): the
// handler takes the key as the entry and queues Enter, which leaves the
// field through its VALID.
TEST(Read, LetterHandlerSetsTheEntryAndQueuesEnter) {
    Value type = Value::chr("C");
    std::string valid_saw;
    int last = 0;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        german(rt);
        for (char c : std::string("cndmlCNDML")) {
            rt.console().set_key(static_cast<unsigned char>(c), "_TYPEN", [&rt, &type](const KeyCall& call) {
                type = Value::chr(std::string(1, static_cast<char>(std::toupper(call.key))));
                rt.console().keyboard("\r");
            });
        }
        GetList gl(rt);
        gl.get(9, 30, type, "_FTYP", "!", [&] {
            valid_saw = type.text();
            return true;
        });
        last = gl.read();
    });
    w.press('n');
    w.finish();
    EXPECT_EQ(type.text(), "N");
    EXPECT_EQ(valid_saw, "N");
    EXPECT_EQ(last, key::enter);
}

// The colour setting starts as "W/N,N/W,N,N,N/W": fields not being edited
// show black on white; a colour string without a fifth slot keeps it.
TEST(Read, UnselectedColourStartsAsNWAndSurvivesShortColourStrings) {
    Value a = Value::chr("aa");
    Value b = Value::chr("bb");
    WidgetRun w;
    w.start([&](Runtime& rt) {
        GetList gl(rt);
        gl.get(1, 1, a, "A");
        gl.get(2, 1, b, "B");
        gl.read();
        rt.console().set_color("W/N,GR+/B");
        gl.get(1, 1, a, "A");
        gl.get(2, 1, b, "B");
        gl.read();
    });
    EXPECT_EQ(w.attr(1, 1), 0x70u);  // N/W enhanced
    EXPECT_EQ(w.attr(2, 1), 0x70u);  // N/W unselected
    w.press(key::pgdn);
    EXPECT_EQ(w.attr(1, 1), 0x1Eu);  // GR+/B enhanced
    EXPECT_EQ(w.attr(2, 1), 0x70u);  // slot 5 as it was
    w.press(key::pgdn);
    w.finish();
}

// CLEAR GETS from inside a VALID ends the READ there: no later field is
// entered and no other VALID runs.
TEST(Read, ClearGetsFromAValidEndsTheRead) {
    Value a = Value::chr("  ");
    Value b = Value::chr("  ");
    int b_valid = 0;
    int last = 0;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        german(rt);
        GetList gl(rt);
        gl.get(1, 1, a, "A", "", [&] {
            clear_gets(rt);
            return false;
        });
        gl.get(2, 1, b, "B", "", [&] { return ++b_valid, true; });
        last = gl.read();
    });
    w.type("x");
    w.press(key::enter);
    w.finish();
    EXPECT_EQ(a.text(), "x ");
    EXPECT_EQ(b_valid, 0);
    EXPECT_EQ(last, key::enter);
}

// A handler that runs its own READ (a dialog over the form): afterwards the
// outer field is READVAR() again and its READ goes on where it was.
TEST(Read, NestedReadInAHandlerRestoresTheOuterState) {
    Value outer = Value::chr("    ");
    Value inner = Value::chr("   ");
    std::string var_in_handler_after, var_in_valid;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        german(rt);
        rt.console().set_key(key::f2, "DIALOG", [&](const KeyCall&) {
            GetList nested(rt);
            nested.get(10, 1, inner, "_INNER");
            nested.read();
            var_in_handler_after = readvar(rt);
        });
        GetList gl(rt);
        gl.get(1, 1, outer, "_OUTER", "", [&] {
            var_in_valid = readvar(rt);
            return true;
        });
        gl.read();
    });
    w.type("ab");
    w.press(key::f2);
    EXPECT_EQ(w.cursor_row(), 10);  // in the nested field now
    w.type("in");
    w.press(key::enter);            // ends the nested READ
    EXPECT_EQ(w.cursor_row(), 1);
    EXPECT_EQ(w.cursor_col(), 3);   // the outer cursor where it was
    w.type("c");
    w.press(key::enter);
    w.finish();
    EXPECT_EQ(inner.text(), "in ");
    EXPECT_EQ(outer.text(), "abc ");
    EXPECT_EQ(var_in_handler_after, "_OUTER");
    EXPECT_EQ(var_in_valid, "_OUTER");
}

// SET BELL: a refused key rings only while the bell is on.
TEST(Read, RefusedKeyRingsOnlyWithTheBellOn) {
    for (bool bell : {true, false}) {
        Value v = Value::chr("   ");
        WidgetRun w;
        w.start([&](Runtime& rt) {
            rt.settings().bell = bell;
            GetList gl(rt);
            gl.get(1, 1, v, "V", "999");
            gl.read();
        });
        int before = w.backend().bells();
        w.type("a1");
        w.press(key::enter);
        w.finish();
        EXPECT_EQ(w.backend().bells() - before, bell ? 1 : 0) << bell;
        EXPECT_EQ(v.text(), "1  ");
    }
}

// Passing through a numeric field too wide for its picture leaves the
// variable alone (it shows "***"; the text holds no digits).
TEST(Read, PassingThroughAFieldKeepsAValueItCannotShow) {
    Value wide = Value::number(123456, 6, 0);
    Value fine = Value::number(12.345, 7, 3);
    WidgetRun w;
    w.start([&](Runtime& rt) {
        GetList gl(rt);
        gl.get(1, 1, wide, "WIDE", "999");
        gl.get(2, 1, fine, "FINE", "99.99");
        gl.read();
    });
    EXPECT_EQ(w.text(1, 1, 3), "***");
    w.press({key::enter, key::enter});
    w.finish();
    EXPECT_EQ(wide.number_value(), 123456);
    EXPECT_EQ(fine.number_value(), 12.345);
}

// A cell edit left through a handler that runs CLEAR GETS (the browse binds
// Down to it): the typed text is assigned and UPDATED() says so; Esc after
// a handler puts the variable back and reports no update.
TEST(Read, TextAssignedForAHandlerCountsAsUpdated) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        const char* value;
        bool updated;
    } cases[] = {
        {"typed, left through clear gets", {'n', 'e', 'u', key::down}, "neu ", true},
        {"nothing typed, clear gets", {key::right, key::down}, "alt ", false},
        {"typed, handler, then esc", {'n', key::f1, key::esc}, "alt ", false},
    };
    for (const auto& c : cases) {
        Value v = Value::chr("alt ");
        bool upd = !c.updated;
        WidgetRun w;
        w.start([&](Runtime& rt) {
            german(rt);
            rt.console().set_key(key::down, "CLEAR_GETS", [&](const KeyCall&) { clear_gets(rt); });
            rt.console().set_key(key::f1, "HELP", [](const KeyCall&) {});
            GetList gl(rt);
            gl.get(2, 5, v, "FELD");
            gl.read();
            upd = updated(rt);
        });
        for (int k : c.keys) w.press(k);
        w.finish();
        EXPECT_EQ(v.text(), c.value) << c.name;
        EXPECT_EQ(upd, c.updated) << c.name;
    }
}

// Esc undoes every assignment of the field's visit, also the one made for
// a VALID that refused: the variable is as it was when the field was
// entered, and nothing counts as updated.
TEST(Read, EscAfterARefusedValidRestoresTheVariable) {
    Value v = Value::chr("orig");
    int calls = 0;
    bool upd = true;
    WidgetRun w;
    w.start([&](Runtime& rt) {
        german(rt);
        GetList gl(rt);
        gl.get(2, 5, v, "V", "", [&] { return ++calls, false; });
        gl.read();
        upd = updated(rt);
    });
    w.type("xx");
    w.press(key::enter);
    EXPECT_EQ(calls, 1);
    w.press(key::esc);
    w.finish();
    EXPECT_EQ(v.text(), "orig");
    EXPECT_FALSE(upd);
}
