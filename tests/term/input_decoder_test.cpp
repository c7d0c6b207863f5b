/*
 * Feeds raw terminal bytes to InputDecoder and checks the key and mouse events that come out. Most
 * tests go through decode(), which drains a fresh decoder and calls expire() whenever bytes are
 * left that next() cannot settle yet. The tests of split sequences, mouse positions and the alt_c
 * flag drive the decoder themselves, because decode() would time out a partial sequence and
 * returns nothing but codes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/console/keys.h"
#include "runtime/term/input_decoder.h"

namespace xb {
namespace {

// Feeds the bytes, then lets the Esc timeout pass; returns every key code
// (mouse events as 1000 + event mask).
std::vector<int> decode(std::string_view bytes) {
    InputDecoder d;
    d.feed(bytes);
    std::vector<int> out;
    for (;;) {
        auto ev = d.next();
        // An Esc alone may be the start of a longer sequence, so next() holds it back; expire()
        // stands for the time in which nothing followed.
        if (!ev && d.pending()) ev = d.expire();
        if (!ev) {
            // expire() can yield no event and still leave bytes, so the loop ends only when
            // nothing is pending.
            if (!d.pending()) break;
            continue;
        }
        // The highest key code in these tests is 306, so 1000 plus the mask cannot be mistaken for
        // a key: a left press is 1002.
        out.push_back(ev->kind == InputEvent::Kind::Mouse ? 1000 + ev->mouse.mask : ev->key);
    }
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
};

TEST(InputDecoder, TerminalSequencesBecomeKeyCodes) {
    // Some literals are split after \x1b because a following b, c, d or f would be read as another
    // hex digit of the escape. Mouse positions count from 1 in the SGR form, so column 81 and row
    // 26 lie just outside the 80 by 25 screen. The X10 form adds 32 to each value: 32 is the left
    // button, 33 + 4 is column 4 counted from 0.
    const Case cases[] = {
        {"enter", "\r", {13}},
        {"esc alone", "\x1b", {27}},
        {"tab, shift-tab", "\t\x1b[Z", {9, 271}},
        {"backspace both forms", "\x7f\x08", {8, 8}},
        {"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {5, 24, 19, 4}},
        {"arrows in application mode", "\x1bOA\x1bOB\x1bOD\x1bOC", {5, 24, 19, 4}},
        {"home end", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF", {1, 6, 1, 6, 1, 6}},
        {"pgup pgdn ins del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {18, 3, 22, 7}},
        {"ctrl cursor keys", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
         {26, 2, 29, 23, 31, 30}},
        {"ctrl letters", "\x17\x19\x14\x03\x01", {23, 25, 20, 3, 1}},
        {"ctrl-s arrives as 0", "\x13", {0}},
        {"f1-f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {28, -1, -2, -3}},
        {"f5-f12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {-4, -5, -6, -7, -8, -9, -40, -41}},
        {"shift ctrl alt f-keys", "\x1b[1;2P\x1b[21;2~\x1b[1;5P\x1b[15;5~\x1b[1;3P\x1b[21;3~",
         {-10, -19, -20, -24, -30, -39}},
        {"alt letters esc prefix", "\x1bx\x1bX\x1bq\x1bm\x1b" "f", {301, 301, 272, 306, 289}},
        {"alt-d and alt-c arrive as 0", "\x1b" "d\x1b" "c", {0, 0}},
        {"alt letter meta byte", "\xf8", {301}},
        {"umlauts utf-8 to cp437", "\xc3\xa4\xc3\x96\xc3\x9f", {0x84, 0x99, 0xE1}},
        {"box glyph typed", "\xe2\x96\x93", {0xB2}},
        {"characters outside cp437 are dropped", "a\xe2\x82\xac" "b", {'a', 'b'}},
        {"esc then key after timeout", "\x1b", {27}},
        {"esc esc", "\x1b\x1b", {27, 27}},
        {"unknown csi dropped whole", "\x1b[99~x", {'x'}},
        {"esc then enter", "\x1b\r", {27, 13}},
        {"sgr left press and release", "\x1b[<0;11;6M\x1b[<0;11;6m", {1002, 1004}},
        {"sgr right press", "\x1b[<2;1;1M", {1008}},
        {"sgr motion", "\x1b[<35;40;12M", {1001}},
        {"sgr wheel ignored", "\x1b[<64;5;5M", {}},
        {"sgr outside the screen ignored", "\x1b[<0;81;1M\x1b[<0;1;26M", {}},
        {"linux console f1-f5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {28, -1, -2, -3, -4}},
        {"linux console unknown dropped", "\x1b[[Zq", {'q'}},
        {"x10 mouse", std::string("\x1b[M") + char(32) + char(33 + 4) + char(33 + 2), {1002}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

// Every Alt + letter, as ESC prefix and as meta byte (bit 7 set), in both
// cases, gives the code of the key table: 256 + the scan code, 0 for C, D.
TEST(InputDecoder, EveryAltLetterInBothForms) {
    struct Alt {
        char letter;
        int code;
    };
    const Alt table[] = {
        {'q', 272}, {'w', 273}, {'e', 274}, {'r', 275}, {'t', 276}, {'y', 277}, {'u', 278},
        {'i', 279}, {'o', 280}, {'p', 281}, {'a', 286}, {'s', 287}, {'d', 0},   {'f', 289},
        {'g', 290}, {'h', 291}, {'j', 292}, {'k', 293}, {'l', 294}, {'z', 300}, {'x', 301},
        {'c', 0},   {'v', 303}, {'b', 304}, {'n', 305}, {'m', 306},
    };
    for (const Alt& a : table) {
        char upper = static_cast<char>(a.letter - 'a' + 'A');
        for (char c : {a.letter, upper}) {
            EXPECT_EQ(decode(std::string("\x1b") + c), std::vector<int>{a.code}) << "ESC " << c;
            // Bit 7 turns x, 0x78, into 0xF8. Some of these bytes also start a UTF-8 character: C
            // gives 0xC3, which is known to be Alt-C only once the timeout has passed with nothing
            // after it.
            EXPECT_EQ(decode(std::string(1, static_cast<char>(c | 0x80))), std::vector<int>{a.code})
                << "meta " << c;
        }
    }
    // Meta bytes one after another each stand for themselves.
    EXPECT_EQ(decode("\xf8\xf1\xe6"), (std::vector<int>{301, 272, 289}));
}

TEST(InputDecoder, EveryCtrlLetterIsItsPositionAndCtrlSIsZero) {
    for (int n = 1; n <= 26; ++n) {
        int want = n == 19 ? 0 : n;  // Ctrl-H, Ctrl-I, Ctrl-M are Backspace, Tab, Enter: same codes
        EXPECT_EQ(decode(std::string(1, static_cast<char>(n))), std::vector<int>{want}) << "Ctrl-" << char('A' + n - 1);
        // key::ctrl() has to agree with the decoder, so that a comparison with key::ctrl('s')
        // matches the 0 that arrives.
        EXPECT_EQ(key::ctrl(static_cast<char>('a' + n - 1)), want);
    }
}

TEST(InputDecoder, NbspIsDroppedBecauseTypingNeverGivesTheMouseKey) {
    // U+00A0 is CP437 255, the mouse key: typing must not produce it.
    EXPECT_EQ(decode("\xc2\xa0"), std::vector<int>{});
}

// Row and column count from 0 in the event, so 11;6 becomes column 10, row 5. buttons tells what
// is held after the event: 1 on the press, 0 on the release.
TEST(InputDecoder, MousePositionAndButtons) {
    InputDecoder d;
    d.feed("\x1b[<0;11;6M");
    auto ev = d.next();
    ASSERT_TRUE(ev);
    ASSERT_EQ(ev->kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(ev->mouse.row, 5);
    EXPECT_EQ(ev->mouse.col, 10);
    EXPECT_EQ(ev->mouse.buttons, 1);
    d.feed("\x1b[<0;11;6m");
    ev = d.next();
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->mouse.buttons, 0);
}

// Input may be cut anywhere between two feeds, inside an escape sequence or a UTF-8 character.
// What came first must be kept, without an event, until the rest completes it; expire() is not
// called here.
TEST(InputDecoder, PartialSequencesWaitForTheirRest) {
    InputDecoder d;
    d.feed("\x1b[1");
    EXPECT_FALSE(d.next());
    EXPECT_TRUE(d.pending());
    d.feed("5~");
    auto ev = d.next();
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->key, key::f5);
    d.feed("\xc3");
    EXPECT_FALSE(d.next());
    d.feed("\xbc");
    ev = d.next();
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->key, 0x81);  // ü
    EXPECT_FALSE(d.pending());
}

// Both keys have code 0, so alt_c is the only thing that tells them apart.
TEST(InputDecoder, AltCIsMarkedSoCancelCanTellItFromAltD) {
    InputDecoder d;
    d.feed("\x1b" "c\x1b" "d");
    auto c = d.next();
    auto dd = d.next();
    ASSERT_TRUE(c && dd);
    EXPECT_TRUE(c->alt_c);
    EXPECT_FALSE(dd->alt_c);
    EXPECT_EQ(c->key, 0);
    EXPECT_EQ(dd->key, 0);
}

TEST(InputDecoder, GarbageNeverCrashesOrLoops) {
    std::string junk;
    unsigned x = 12345;
    for (int i = 0; i < 20000; ++i) {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated. Unsigned
        // overflow wraps by definition, and the higher bits are used because the low ones of such
        // a generator repeat quickly.
        x = x * 1103515245u + 12345u;
        junk += static_cast<char>((x >> 16) & 0xFF);
    }
    auto keys = decode(junk);
    for (int k : keys) {
        bool mouse = k > 1000;
        // The bounds are the lowest and highest key codes of the tables above: -41 for F12 and 306
        // for Alt-M.
        EXPECT_TRUE(mouse || (k >= -41 && k <= 306)) << k;
        // 255 is the mouse key, which no typed byte may produce.
        EXPECT_NE(k, 255);
    }
}

}  // namespace
}  // namespace xb
