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
