// Pictures: display through TRANSFORM and the edit buffer of a GET, as
// tables of (value, picture, keys typed) -> (resulting value, display).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console/keys.h"
#include "runtime/forms/get_buffer.h"
#include "runtime/forms/picture.h"
#include "runtime/value/cp437.h"

using namespace xb;
using namespace xb::literals;

namespace {

// GetBuffer works on the caller's Settings and changes the insert flag in it, so the tests keep
// the result in a variable that outlives the buffer.
Settings german() {
    Settings s;
    s.date_format = DateFormat::German;
    s.century = true;
    s.confirm = true;
    return s;
}

// Keys: printable text is typed character by character; the escapes stand
// for control keys.
std::vector<int> keys_of(const std::string& script) {
    // A script such as "<E>z" becomes the End key followed by 'z'. Since '<' opens a key name, it
    // cannot be typed as a character here.
    std::vector<int> out;
    for (std::size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '<') {
            auto close = script.find('>', i);
            std::string name = script.substr(i + 1, close - i - 1);
            // Setting the index to the closing bracket lets the loop's own increment continue with
            // the character after it.
            i = close;
            if (name == "L") out.push_back(key::left);
            else if (name == "R") out.push_back(key::right);
            else if (name == "H") out.push_back(key::home);
            else if (name == "E") out.push_back(key::end);
            else if (name == "BS") out.push_back(key::backspace);
            else if (name == "DEL") out.push_back(key::del);
            else if (name == "INS") out.push_back(key::ins);
            else if (name == "CY") out.push_back(key::ctrl_y);
            else if (name == "CT") out.push_back(key::ctrl_t);
            else if (name == "CL") out.push_back(key::ctrl_left);
            else if (name == "CR") out.push_back(key::ctrl_right);
            else ADD_FAILURE() << "unknown key " << name;
        } else {
            // The cast keeps code page bytes such as \x84 positive (132), so they are not taken
            // for some negative key code.
            out.push_back(static_cast<unsigned char>(c));
        }
    }
    return out;
}

// The type letter in front makes a result of the wrong type fail even if its text matches. Numbers
// are printed with their own length and decimals, so 5 in width 6 gives "N:     5" and a lost
// width is noticed too.
std::string show(const Value& v) {
    switch (v.type()) {
        case Type::N: return "N:" + format_number(v.number_value(), v.length(), v.decimals());
        case Type::D: return "D:" + date_to_dtos(v.julian());
        case Type::L: return v.logical_value() ? "L:T" : "L:F";
        default: return "C:[" + v.text() + "]";
    }
}

}  // namespace

// Functions follow an @ and end at the blank, after which the template starts; a text without @ is
// all template. A second @ changes nothing: "@K@S25" sets the same two things as "@KS15", apart
// from the number after S, which becomes the scroll width.
TEST(PictureParse, FunctionsAndTemplate) {
    struct Case {
        const char* text;
        bool upper, clear, left, date;
        int scroll;
        const char* tmpl;
    } cases[] = {
        {"@!", true, false, false, false, 0, ""},
        {"@K@S25", false, true, false, false, 25, ""},
        {"@KS15", false, true, false, false, 15, ""},
        {"@S45", false, false, false, false, 45, ""},
        {"@B 999999", false, false, true, false, 0, "999999"},
        {"@D", false, false, false, true, 0, ""},
        {"!!!!!!!!!!", false, false, false, false, 0, "!!!!!!!!!!"},
        {"999.99", false, false, false, false, 0, "999.99"},
        {"@!S10 XXX", true, false, false, false, 10, "XXX"},
    };
    for (const auto& c : cases) {
        Picture p = Picture::parse(c.text);
        EXPECT_EQ(p.upper, c.upper) << c.text;
        EXPECT_EQ(p.clear_first, c.clear) << c.text;
        EXPECT_EQ(p.left_align, c.left) << c.text;
        EXPECT_EQ(p.date, c.date) << c.text;
        EXPECT_EQ(p.scroll, c.scroll) << c.text;
        EXPECT_EQ(p.tmpl, c.tmpl) << c.text;
    }
}

// A literal in a template takes the place of the character at its position: "1234567" through
// "999-9999" loses the 4 and gives "123-567 ". Numbers fill from the right, a comma without digits
// before it turns blank, and one too wide for its picture shows stars: 123456 through "999" is
// "***". An empty picture uses the number's own length and decimals.
TEST(Transform, ValuesThroughPictures) {
    Settings s = german();
    struct Case {
        Value value;
        const char* picture;
        std::string shown;
    } cases[] = {
        {Value::chr("abc"), "@!", "ABC"},
        {Value::chr("m\x81ller"), "@!", "M\x9ALLER"},  // ü -> Ü
        {Value::chr("abcdef"), "!!!", "ABC"},
        {Value::chr("ab"), "XXXX", "ab  "},
        {Value::chr("1234567"), "999-9999", "123-567 "},
        {Value::number(12.5, 6, 2), "", " 12.50"},
        {Value::number(12.5, 6, 2), "999.99", " 12.50"},
        {Value::number(1234567.891, 12, 2), "9,999,999.99", "1,234,567.89"},
        {Value::number(1234.5, 12, 2), "9,999,999.99", "    1,234.50"},
        {Value::number(123456, 6, 0), "999", "***"},
        {Value::number(7, 6, 0), "@B 999999", "7     "},
        {Value::number(-3.25, 8, 2), "9999.99", "  -3.25"},
        {Value::date(julian_from_ymd(2026, 12, 24)), "", "24.12.2026"},
        {Value::date(julian_from_ymd(2026, 12, 24)), "@D", "24.12.2026"},
        {Value::date(0), "", "  .  .    "},
        {Value::logical(true), "", "T"},
        {Value::logical(false), "Y", "N"},
        {Value::logical(true), "L", "T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transform(c.value, c.picture, s), c.shown) << c.picture << " " << show(c.value);
}

// The scroll width of a character field stops at 78, so length 254 gives "@KS78". For numbers the
// point takes one of the places: 8 with 2 decimals is five nines, the point and two more. Dates
// and logicals get an empty picture.
TEST(GetPic, FollowsTheFieldType) {
    EXPECT_EQ(get_pic('C', 20, 0, Value::chr("x")), "@KS20");
    EXPECT_EQ(get_pic('C', 254, 0, Value::chr("x")), "@KS78");
    EXPECT_EQ(get_pic('N', 8, 2, Value::number(3.5, 8, 2)), "99999.99");
    EXPECT_EQ(get_pic('N', 5, 0, Value::number(42, 5, 0)), "99999");
    EXPECT_EQ(get_pic('D', 8, 0, Value::date(0)), "");
    EXPECT_EQ(get_pic('L', 1, 0, Value::logical(true)), "");
}

// The buffer has a fixed length: inserting "xy" before "abcde" pushes out "de", and deleting fills
// up with blanks. End goes behind the last non-blank character, or onto the last one when the
// field is full. A refused character leaves the cursor where it is, so "1a2" through "999" gives
// "12 ".
TEST(GetBufferTyping, TableOfPicturesAndKeys) {
    struct Case {
        Value start;
        const char* picture;
        std::string keys;
        // The value can differ from the screen: typing 7 into a 6.2 number shows "7  .  " but
        // already counts as 7.00. Typing the point moves the whole part to the right, so "12.5"
        // shows " 12.5 " and gives 12.50.
        std::string result;   // show() of value()
        // This is the text within the template, so "abcdef" under "XXX" shows three characters
        // while the value keeps all six.
        std::string display;  // text() after the keys
    } cases[] = {
        // Character fields: overwrite, cursor keys, deletion.
        {Value::chr("abcde"), "", "xy", "C:[xycde]", "xycde"},
        {Value::chr("abcde"), "", "<E>z", "C:[abcdz]", "abcdz"},
        {Value::chr("ab   "), "", "<E>z", "C:[abz  ]", "abz  "},
        {Value::chr("abcde"), "", "<R><DEL>", "C:[acde ]", "acde "},
        {Value::chr("abcde"), "", "<R><R><BS>", "C:[acde ]", "acde "},
        {Value::chr("abcde"), "", "<R><CY>", "C:[a    ]", "a    "},
        {Value::chr("ab cd ef"), "", "<CT>", "C:[cd ef   ]", "cd ef   "},
        {Value::chr("ab cd ef"), "", "<CR>X", "C:[ab Xd ef]", "ab Xd ef"},
        {Value::chr("ab cd ef"), "", "<E><CL>X", "C:[ab cd Xf]", "ab cd Xf"},
        {Value::chr("abcde"), "", "<INS>xy", "C:[xyabc]", "xyabc"},
        // Upper case by function and by template.
        {Value::chr("     "), "@!", "ab\x84", "C:[AB\x8E  ]", "AB\x8E  "},
        {Value::chr("          "), "!!!!!!!!!!", "kunden", "C:[KUNDEN    ]", "KUNDEN    "},
        // @K: the first key clears unless it is a cursor key.
        {Value::chr("old text"), "@K", "n", "C:[n       ]", "n       "},
        {Value::chr("old text"), "@K", "<R>n", "C:[ond text]", "ond text"},
        {Value::chr("old text"), "@KS4", "new", "C:[new     ]", "new     "},
        // A template shorter than the value keeps the uncovered tail.
        {Value::chr("abcdef"), "XXX", "Z", "C:[Zbcdef]", "Zbc"},
        // Templates restrict characters.
        {Value::chr("   "), "999", "1a2", "C:[12 ]", "12 "},
        {Value::chr("   "), "AAA", "a1b", "C:[ab ]", "ab "},
        {Value::chr("    "), "NNNN", "a-1", "C:[a1  ]", "a1  "},
        // Numbers: the first digit clears, the point jumps to the decimals.
        {Value::number(1, 6, 0), "@B 999999", "5", "N:     5", "5     "},
        {Value::number(0, 6, 2), "999.99", "12.5", "N: 12.50", " 12.5 "},
        {Value::number(3.75, 6, 2), "999.99", "<R><R>4", "N:  4.75", "  4.75"},
        {Value::number(0, 6, 2), "", "7", "N:  7.00", "7  .  "},
        {Value::number(0, 5, 0), "99999", "-42", "N:  -42", "-42  "},
        {Value::number(0, 5, 0), "99999", "1x", "N:    1", "1    "},
        {Value::number(0, 3, 0), "999", "1234", "N:123", "123"},
        // Dates: digits only; the literals are skipped.
        {Value::date(0), "", "24122026", "D:20261224", "24.12.2026"},
        {Value::date(julian_from_ymd(2026, 1, 1)), "", "<R><R><R>5", "D:20260501", "01.05.2026"},
        // Logical fields answer T/F, Y/N and the German J.
        {Value::logical(false), "L", "t", "L:T", "T"},
        {Value::logical(true), "", "n", "L:F", "F"},
        {Value::logical(false), "Y", "j", "L:T", "Y"},
        {Value::logical(false), "L", "x", "L:F", "F"},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case are needed because the <INS> case switches insert on, which
        // would otherwise carry over into the cases after it.
        Settings s = german();
        GetBuffer b(c.start, c.picture, s);
        // The keys act in order and the first one matters: in a number a digit typed first clears
        // the field, but after cursor keys it overwrites one place, so "<R><R>4" turns 3.75 into
        // 4.75. In a date the cursor skips the points: three steps right from the first digit
        // reach the second digit of the month, and the 5 makes it May.
        for (int k : keys_of(c.keys)) b.key(k);
        EXPECT_EQ(show(b.value()), c.result) << "picture " << c.picture << " keys " << c.keys;
        EXPECT_EQ(b.text(), c.display) << "picture " << c.picture << " keys " << c.keys;
    }
}

TEST(GetBufferTyping, InvalidDateIsRefused) {
    Settings s = german();
    GetBuffer b(Value::date(0), "", s);
    // All eight digits of 31.02.2026 are accepted while typing. Only the finished date is refused,
    // and value() then gives the empty date, so a caller has to ask valid() to tell it from a
    // blank field.
    for (int k : keys_of("31022026")) b.key(k);
    EXPECT_FALSE(b.valid());
    EXPECT_EQ(b.value().julian(), 0);
    GetBuffer ok(Value::date(0), "", s);
    // 2024 is a leap year, so 29 February passes where 31 February did not.
    for (int k : keys_of("29022024")) ok.key(k);
    EXPECT_TRUE(ok.valid());
    GetBuffer blank(Value::date(0), "", s);
    EXPECT_TRUE(blank.valid());  // the empty date is a date
}

TEST(GetBufferTyping, FillingTheLastPositionIsReportedAndStops) {
    Settings s = german();
    GetBuffer b(Value::chr("  "), "", s);
    EXPECT_EQ(b.key('a'), GetBuffer::Result::Handled);
    // TypedOut comes with the key that fills the last position and lets the caller tell a full
    // field from a normal key. The character itself has been stored.
    EXPECT_EQ(b.key('b'), GetBuffer::Result::TypedOut);
    // Once the field is full a further character is refused and must not overwrite the last one.
    EXPECT_EQ(b.key('c'), GetBuffer::Result::Refused);
    EXPECT_EQ(b.value().text(), "ab");
    // Backspace works from behind the last character, so it removes the b and typing could go on.
    EXPECT_EQ(b.key(key::backspace), GetBuffer::Result::Handled);
    EXPECT_EQ(b.value().text(), "a ");
}

// Keys that leave or switch a field come back as NotMine with the buffer untouched, so the caller
// can act on them itself.
TEST(GetBufferTyping, NavigationKeysAreNotItsBusiness) {
    Settings s = german();
    GetBuffer b(Value::chr("abc"), "", s);
    for (int k : {key::enter, key::esc, key::up, key::down, key::pgup, key::pgdn, key::ctrl_w,
                  key::f1, key::mouse, key::alt_s})
        EXPECT_EQ(b.key(k), GetBuffer::Result::NotMine) << k;
    EXPECT_FALSE(b.changed());
}

// The flag lives in the Settings and not in the buffer, so the mode set in one field holds for
// whatever else uses the same Settings.
TEST(GetBufferTyping, InsKeyTogglesTheSharedInsertMode) {
    Settings s = german();
    GetBuffer b(Value::chr("abc"), "", s);
    EXPECT_FALSE(s.insert);
    b.key(key::ins);
    EXPECT_TRUE(s.insert);
    b.key(key::ins);
    EXPECT_FALSE(s.insert);
}

TEST(GetBufferScroll, ShowsTheWindowAroundTheCursor) {
    Settings s = german();
    GetBuffer b(Value::chr("abcdefghij"), "@S4", s);
    // The @S4 limits what is shown, not the value, which keeps its ten characters.
    EXPECT_EQ(b.width(), 4);
    EXPECT_EQ(b.visible(), "abcd");
    // The cursor reaches position 6, and the view moves just far enough to hold it: it starts at 6
    // - 4 + 1 = 3, which shows "defg" with the cursor at offset 3.
    for (int i = 0; i < 6; ++i) b.key(key::right);
    EXPECT_EQ(b.pos(), 6);
    EXPECT_EQ(b.visible(), "defg");
    EXPECT_EQ(b.cursor_offset(), 3);
    b.key(key::home);
    EXPECT_EQ(b.visible(), "abcd");
    EXPECT_EQ(b.cursor_offset(), 0);
}

TEST(GetBufferReload, KeepsTheCursorAndTakesTheNewText) {
    Settings s = german();
    GetBuffer b(Value::chr("abcdef"), "", s);
    b.key(key::right);
    b.key(key::right);
    // The reload swaps the text under a cursor that stays at 2, so the Q typed next replaces the w
    // of the new text.
    b.reload(Value::chr("uvwxyz"));
    EXPECT_EQ(b.pos(), 2);
    b.key('Q');
    EXPECT_EQ(b.value().text(), "uvQxyz");
}

TEST(GetBufferChanged, OnlyRealEditsCount) {
    Settings s = german();
    GetBuffer moved(Value::chr("abc"), "", s);
    // Cursor keys move without editing, so a field that was only walked through does not count as
    // changed.
    moved.key(key::right);
    moved.key(key::end);
    EXPECT_FALSE(moved.changed());
    GetBuffer typed(Value::chr("abc"), "", s);
    typed.key('z');
    EXPECT_TRUE(typed.changed());
}

// A field the user only passes through gives back the very value it was
// given: a number wider than its picture (shown "***") or with more
// decimals than the picture must not come back as 0 or rounded.
TEST(GetBufferUntouched, GivesBackTheValueItWasGiven) {
    struct Case {
        Value start;
        const char* picture;
        std::string keys;
        std::string result;
    } cases[] = {
        {Value::number(123456, 6, 0), "999", "", "N:123456"},
        {Value::number(123456, 6, 0), "999", "<R><L><H><E>", "N:123456"},
        {Value::number(12.345, 7, 3), "999.99", "<R>", "N: 12.345"},
        {Value::chr("kunde"), "@!", "<E>", "C:[kunde]"},
        {Value::number(123456, 6, 0), "999", "7", "N:  7"},  // typed: the picture's shape
    };
    for (const auto& c : cases) {
        Settings s = german();
        GetBuffer b(c.start, c.picture, s);
        for (int k : keys_of(c.keys)) b.key(k);
        EXPECT_EQ(show(b.value()), c.result) << "picture " << c.picture << " keys " << c.keys;
    }
    // After a reload the new value is the untouched one.
    Settings s = german();
    GetBuffer b(Value::number(1, 6, 0), "999", s);
    // 99999 does not fit into "999" either. It comes back whole in its own width of 6, so the
    // reload must have replaced the kept start value along with the text shown.
    b.reload(Value::number(99999, 6, 0));
    EXPECT_EQ(show(b.value()), "N: 99999");
}
