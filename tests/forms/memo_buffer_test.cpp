// MemoBuffer: editing a text as MEMOEDIT does, without a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console/keys.h"
#include "runtime/forms/memo_buffer.h"

using namespace xb;

namespace {

// Going through unsigned char keeps bytes above 127 positive; a signed char would turn them into
// negative key codes.
void type(MemoBuffer& b, const std::string& text, bool insert = true) {
    for (unsigned char c : text) b.key(c, insert, true);
}

}  // namespace

// Each case starts with the cursor at the top left. With insert off, Enter splits nothing: it goes
// to the start of the next line, so X replaces the d of "def", and on the last line it appends a
// new one. Tab inserts blanks up to the next stop with insert on. With insert off it only moves,
// and the x typed at column 5 after "ab" pads the gap with three blanks.
TEST(MemoBufferEditing, KeySequencesGiveTheText) {
    struct Case {
        const char* start;
        std::vector<int> keys;
        bool insert;
        const char* result;
    } cases[] = {
        {"abc", {'x'}, true, "xabc"},
        {"abc", {'x'}, false, "xbc"},
        {"abc", {key::end, 'd'}, false, "abcd"},
        {"abc", {key::right, key::enter}, true, "a\r\nbc"},
        {"abc\r\ndef", {key::down, key::backspace}, true, "abcdef"},
        {"abc\r\ndef", {key::end, key::del}, true, "abcdef"},
        {"abc\r\ndef\r\nghi", {key::down, key::ctrl_y}, true, "abc\r\nghi"},
        {"abc", {key::ctrl_y}, true, ""},
        {"one two three", {key::ctrl_t}, true, "two three"},
        {"ab", {key::tab, 'x'}, true, "     xab"},
        {"ab", {key::right, key::tab, 'x'}, false, "ab   x"},
        {"abc", {key::ctrl_pgdn, key::enter, 'z'}, false, "abc\r\nz"},
        {"abc\r\ndef", {key::enter, 'X'}, false, "abc\r\nXef"},
        // Word moves: Ctrl-Right to the next word (or the next line from a
        // line's end), Ctrl-Left to the start of the word.
        {"one two", {key::ctrl_right, 'X'}, true, "one Xtwo"},
        {"one two", {key::end, key::ctrl_left, 'X'}, true, "one Xtwo"},
        {"one\r\ntwo", {key::end, key::ctrl_right, 'X'}, true, "one\r\nXtwo"},
        {"ab\r\ncd", {key::ctrl_home, key::ctrl_pgdn, 'X'}, true, "ab\r\ncdX"},
    };
    for (const auto& c : cases) {
        // A line length of 300 keeps word wrap out of these cases; the 5 is the tab width that the
        // two tab cases count on.
        MemoBuffer b(c.start, 300, 5);
        b.set_window(10, 57);
        for (int k : c.keys) b.key(k, c.insert, true);
        EXPECT_EQ(b.text(), c.result) << "start " << c.start;
    }
}

TEST(MemoBufferWrap, WrapsForDisplayOnlyAndReturnsHardLines) {
    // The line length is 10, and the window is as wide, so wrapping happens without sideways
    // scrolling.
    MemoBuffer b("", 10, 4);
    b.set_window(5, 10);
    type(b, "aaaa bbbb cccc dddd");
    // The 18 characters break after the second blank: "aaaa bbbb " fills the 10 columns with its
    // trailing blank, and the other 9 go to row 1, which puts the cursor at column 9.
    ASSERT_EQ(b.row_count(), 2);
    EXPECT_EQ(b.row_text(0), "aaaa bbbb ");
    EXPECT_EQ(b.row_text(1), "cccc dddd");
    EXPECT_EQ(b.cursor_row(), 1);
    EXPECT_EQ(b.cursor_col(), 9);
    EXPECT_EQ(b.text(), "aaaa bbbb cccc dddd");  // no soft break inside
    // A word longer than the line is cut at the line length.
    MemoBuffer w("abcdefghijklmno", 10, 4);
    // Without a blank to break at, 15 letters split as 10 + 5.
    ASSERT_EQ(w.row_count(), 2);
    EXPECT_EQ(w.row_text(0), "abcdefghij");
    EXPECT_EQ(w.row_text(1), "klmno");
}

TEST(MemoBufferLoad, SoftBreaksAndEndOfFileMarksNeverSurvive) {
    // The soft break 8D 0A vanishes and joins the two lines, which keep the blank that stood
    // before it. The closing 1A comes back as a blank, hence "one " + "two" + " ".
    MemoBuffer b("one \x8D\ntwo\x1A", 300, 5);
    EXPECT_EQ(b.row_count(), 1);
    EXPECT_EQ(b.row_text(0), "one two ");
    EXPECT_EQ(b.text(), "one two ");
}

TEST(MemoBufferLoad, UnchangedTextComesBackAsItWent) {
    // The text mixes a bare line feed with CR LF pairs. Cursor keys alone must not bring these to
    // one form, or merely looking at a memo would change its bytes.
    const std::string odd = "line one\nline two\r\n\r\nlast";
    MemoBuffer b(odd, 300, 5);
    b.set_window(3, 20);
    for (int k : {key::down, key::down, key::end, key::pgdn, key::ctrl_pgup}) b.key(k, true, true);
    EXPECT_FALSE(b.modified());
    EXPECT_EQ(b.text(), odd);
}

TEST(MemoBufferCursor, MovesAndScrollsSideways) {
    std::string longline(120, 'x');
    MemoBuffer b(longline + "\r\nshort", 300, 5);
    b.set_window(4, 20);
    b.key(key::end, true, true);
    EXPECT_EQ(b.cursor_col(), 120);
    // With 20 columns and the cursor at 120, the first visible column is 120 - 20 + 1 = 101.
    EXPECT_EQ(b.view_left(), 101);  // the cursor stays in the window
    b.key(key::down, true, true);
    EXPECT_EQ(b.cursor_row(), 1);
    EXPECT_EQ(b.cursor_col(), 5);  // clamped to the shorter line
    b.key(key::home, true, true);
    EXPECT_EQ(b.view_left(), 0);
    b.key(key::ctrl_left, true, true);  // to the end of the line above
    EXPECT_EQ(b.cursor_row(), 0);
    EXPECT_EQ(b.cursor_col(), 120);
}

TEST(MemoBufferCursor, PagesByTheWindowHeight) {
    std::string text;
    // The last line also ends in CR LF, so an empty row follows it: 31 rows, numbered 0 to 30.
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    MemoBuffer b(text, 300, 5);
    b.set_window(10, 40);
    b.key(key::pgdn, true, true);
    EXPECT_EQ(b.cursor_row(), 10);
    EXPECT_EQ(b.view_top(), 10);
    b.key(key::ctrl_pgdn, true, true);
    // Ctrl-PgDn lands on the empty row 30, and PgUp then goes back one window height to 30 - 10 =
    // 20.
    EXPECT_EQ(b.cursor_row(), 30);
    b.key(key::pgup, true, true);
    EXPECT_EQ(b.cursor_row(), 20);
    b.key(key::ctrl_pgup, true, true);
    EXPECT_EQ(b.cursor_row(), 0);
    EXPECT_EQ(b.view_top(), 0);
}

TEST(MemoBufferView, ScrollKeysMoveTheWindowNotTheText) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "row " + std::to_string(i) + "\r\n";
    MemoBuffer b(text, 300, 5);
    b.set_window(5, 10);
    // A scroll key shifts the view at once, without first walking the cursor to the window's edge.
    EXPECT_TRUE(b.scroll_key(key::down));
    EXPECT_EQ(b.view_top(), 1);
    EXPECT_TRUE(b.scroll_key(key::pgdn));
    // A page is the window height: 1 + 5 = 6.
    EXPECT_EQ(b.view_top(), 6);
    EXPECT_TRUE(b.scroll_key(key::ctrl_pgdn));
    // Twenty lines and the empty row after the last break make 21 rows, so the view stops at 21 -
    // 5 = 16.
    EXPECT_EQ(b.view_top(), 16);  // the last row at the window's bottom
    // The answer false tells the caller that the key was not a scroll key.
    EXPECT_FALSE(b.scroll_key('a'));
    b.key('a', true, false);  // not editable: typing changes nothing
    EXPECT_FALSE(b.modified());
    EXPECT_EQ(b.text(), text);
}
