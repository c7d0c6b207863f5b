// Layout arithmetic of the frame: centring, message-box geometry, the
// function-key bar, the status suffix, the catalogue's derived widths.
#include <gtest/gtest.h>

#include <limits>

#include "runtime/value/cp437.h"
#include "shell/catalogue.h"
#include "app/key_names.h"
#include "ui/layout.h"
#include "ui/native/native.h"

using namespace karteo;
using namespace xb::literals;

// An odd remainder goes to the right: ab in width 5 leaves three blanks, one before and two after.
// Text wider than the field is not cut.
TEST(FrameLayout, ZentrPadsLikeTheExamples) {
    struct Case {
        std::string text;
        int width;
        std::string expected;
    } cases[] = {
        {"ab", 5, " ab  "},
        {"abc", 8, "  abc   "},
        {"abcdef", 4, "abcdef"},  // too long: unchanged
        {"", 3, "   "},
    };
    for (const auto& c : cases) EXPECT_EQ(zentr(c.text, c.width), c.expected) << c.text;
}

TEST(FrameLayout, CenterColumnUses120ForLongTexts) {
    // Up to 79 characters the column is half of what is left of 80: (80 - 54) / 2 = 13, and 79
    // gives 0 after rounding down. From 80 on the base is 120, so 80 gives 20 and 100 gives 10.
    EXPECT_EQ(center_column(54), 13);
    EXPECT_EQ(center_column(24), 28);
    EXPECT_EQ(center_column(79), 0);
    EXPECT_EQ(center_column(80), 20);
    EXPECT_EQ(center_column(100), 10);
}

TEST(FrameLayout, TextzeileAlignments) {
    std::string z = textzeile_row("Karteo 1.28", "z");
    EXPECT_EQ(z.size(), 80u);
    EXPECT_EQ(z.find("Karteo"), 34u);  // int(40 - 11 / 2) = 34
    // Right alignment puts three characters at 80 - 3 = 77. A letter that is neither centre nor
    // right, such as X, falls back to the left edge.
    std::string r = textzeile_row("abc", "R");
    EXPECT_EQ(r.find("abc"), 77u);
    std::string l = textzeile_row("abc", "X");
    EXPECT_EQ(l.find("abc"), 0u);
    // The row is 80 characters long whatever goes in: longer text is cut here, whereas zentr
    // leaves it alone.
    EXPECT_EQ(textzeile_row(std::string(90, 'x'), "L").size(), 80u);
}

TEST(FrameLayout, MessageBoxGeometryOfTheExitQuestion) {
    // One body line of 54 characters, three buttons.
    MessageGeometry m = message_geometry({std::string(54, 'x'), "", "", "", ""},
                                         {" ^Ja ", " ^Nein ", " ^Abbrechen "});
    // The frame keeps two columns beside the text: it starts at column 13, so left is 11, and 13 +
    // 54 + 2 gives 69.
    EXPECT_EQ(m.top, 10);
    EXPECT_EQ(m.left, 11);
    EXPECT_EQ(m.bottom, 15);
    EXPECT_EQ(m.right, 69);
    EXPECT_EQ(m.button_row, 13);
    EXPECT_EQ(m.gap, 5);
    ASSERT_EQ(m.starts.size(), 3u);
    // Without their carets the buttons are 4, 6 and 11 wide, and twice the gap, 10 columns, lies
    // between them. The row takes 21 + 20 = 41 columns, which centred in 80 starts at 19; then 19
    // + 4 + 10 = 33 and 33 + 6 + 10 = 49.
    EXPECT_EQ(m.starts[0], 19);
    EXPECT_EQ(m.starts[1], 33);
    EXPECT_EQ(m.starts[2], 49);
}

TEST(FrameLayout, MessageBoxGeometryTwoLinesOneButton) {
    MessageGeometry m = message_geometry({"Zeile eins", "Zeile zwei", "", "", ""}, {" ^Ok ", "", ""});
    EXPECT_EQ(m.lines, 2);
    // The button row is top plus the number of lines plus 2, here 9 + 2 + 2 = 13, and the bottom
    // edge lies two rows below it.
    EXPECT_EQ(m.top, 9);
    EXPECT_EQ(m.bottom, 15);
    EXPECT_EQ(m.button_row, 13);
    EXPECT_EQ(m.buttons, 1);
}

TEST(FrameLayout, MessageBoxBodyEndsAtTheFirstEmptyLine) {
    // Character 255 looks blank but is not an empty string, so it counts as a line and can space
    // out a message. The empty fourth entry ends the body, and the fifth is ignored.
    std::string blank(2, static_cast<char>(255));
    MessageGeometry m = message_geometry({"eins", blank, "drei", "", "fuenf"}, {"", "", ""});
    EXPECT_EQ(m.lines, 3);
    EXPECT_EQ(m.buttons, 0);
    // a = n without buttons
    EXPECT_EQ(m.top, 12 - 2);
    EXPECT_EQ(m.bottom, 13 + 1);
}

TEST(FrameLayout, FunctionKeyBarColumns) {
    EXPECT_EQ(fktzeile_column({}), 2);
    // The bar starts in column 2. Each entry moves on by its visible length, without the tilde,
    // plus 5: 8 + 5 leads to 15, and 10 + 5 more leads to 30.
    EXPECT_EQ(fktzeile_column({"F1~-Hilfe"}), 15);
    EXPECT_EQ(fktzeile_column({"F1~-Hilfe", "ALT+X~-Ende"}), 30);
}

TEST(FrameLayout, StatusSuffixTable) {
    struct Case {
        bool sort, filter, index;
        const char* suffix;
    } cases[] = {
        {true, true, true, " (gefiltert & sortiert & indiziert)"},
        {true, true, false, " (gefiltert & sortiert)"},
        {true, false, true, " (sortiert & indiziert)"},
        {false, true, true, " (gefiltert & indiziert)"},
        {true, false, false, " (sortiert)"},
        {false, true, false, " (gefiltert)"},
        {false, false, true, " (indiziert)"},
        {false, false, false, ""},
    };
    // The order of the words is fixed as filter, sort, index, which differs from the order of the
    // arguments.
    for (const auto& c : cases) EXPECT_EQ(status_suffix(c.sort, c.filter, c.index), c.suffix);
}

TEST(FrameLayout, HotkeysIncludingUmlauts) {
    EXPECT_EQ(hotkey_letter("Ö^ffnen"_cp), 'F');
    EXPECT_EQ(hotkey_letter("D^rucken/ASCII"), 'R');
    // The small umlaut is raised within code page 437. The cast is needed because its byte lies
    // above 127 and would be negative where char is signed.
    EXPECT_EQ(hotkey_letter("^über"_cp), static_cast<unsigned char>("Ü"_cp[0]));
    // 0 is the answer for a text without a caret.
    EXPECT_EQ(hotkey_letter("ohne"), 0);
    EXPECT_EQ(strip_hotkey("E^xit [ALT-X]"), "Exit [ALT-X]");
}

TEST(FrameCatalogue, WidthsCountsAndLastColumn) {
    Globals g;
    dateneinle(g, true, "1994", "Karteo 1.28");
    // Runs after dateneinle, because the widths and counts are worked out from the menu texts that
    // call has filled in.
    arraycheck(g);
    const int widths[5] = {16, 20, 22, 21, 17};
    const int counts[5] = {10, 7, 9, 4, 3};
    // The catalogue arrays count from 1 and the expected values here from 0, hence n - 1.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(g._umlen[n], widths[n - 1]) << n;
        EXPECT_EQ(g._umanz[n], counts[n - 1]) << n;
    }
    // State words line up in column 14 of the item text.
    EXPECT_EQ(strip_hotkey(g._umenpkt[2][5]).find("AUS"), 16u);
    EXPECT_EQ(strip_hotkey(g._umenpkt[2][7]).find("AUS"), 16u);
    // Within each pull-down all hotkeys differ.
    for (int n = 1; n <= 5; ++n)
        for (int a = 1; a <= g._umanz[n]; ++a)
            for (int b = a + 1; b <= g._umanz[n]; ++b)
                EXPECT_NE(hotkey_letter(g._umenpkt[n][a]), hotkey_letter(g._umenpkt[n][b]))
                    << n << "." << a << " vs " << n << "." << b;
}

TEST(FrameCatalogue, MonochromeSet) {
    Globals g;
    dateneinle(g, false, "1994", "Karteo 1.28");
    EXPECT_EQ(g._fumenu_, "N+/N");
    EXPECT_EQ(g._faumenue, "N/W");
    // One attribute is put together from two entries, the foreground of the hotkey letter and the
    // background of the menu.
    EXPECT_EQ(colour_foreground(g._fhletter) + "/" + colour_background(g._famenue), "W+/W");
}

TEST(FrameKeys, AltConstantsByName) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"ALT_D", 0}, {"ALT_U", 278}, {"alt_x", 301}, {"ALT_S", 287},
                 {"ALT_R", 275}, {"ALT_B", 304}, {"F10", -9}, {"ESC", 27}};
    for (const auto& c : cases) {
        auto v = taste::key_by_name(c.name);
        // A found key may have the code 0, as ALT_D does, so success has to be judged by has_value
        // and not by the number. The assertion also keeps an empty result from being read below.
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_EQ(*v, c.code) << c.name;
    }
    EXPECT_FALSE(taste::key_by_name("ALT_C").has_value());
    EXPECT_FALSE(taste::key_by_name("ALT_Ü").has_value());
}

TEST(FrameNative, IsBit) {
    // Bits count from 0, so 8 has just bit 3 set. Positions outside 0 to 31 give false instead of
    // an undefined shift.
    EXPECT_TRUE(native::isbit(8, 3));
    EXPECT_FALSE(native::isbit(8, 2));
    EXPECT_FALSE(native::isbit(8, 32));
    EXPECT_FALSE(native::isbit(8, -1));
    EXPECT_TRUE(native::isbit(-1, 31));
    EXPECT_TRUE(native::isbit(0x80000000u, 31));
    // Whole part, low 32 bits; values far out of range stay defined.
    EXPECT_TRUE(native::isbit(4294967296.0 + 8, 3));
    EXPECT_TRUE(native::isbit(9.75, 3));
    // Converting such values straight to an integer type is undefined in C++, so they have to be
    // caught before the conversion. Each of them gives false.
    EXPECT_FALSE(native::isbit(1e300, 3));
    EXPECT_FALSE(native::isbit(-1e300, 0));
    EXPECT_FALSE(native::isbit(std::numeric_limits<double>::quiet_NaN(), 0));
    EXPECT_FALSE(native::isbit(std::numeric_limits<double>::infinity(), 0));
}

TEST(FrameLayout, OverlongMessageLinesAreCutSoTheBoxStaysOnScreen) {
    MessageGeometry m = message_geometry({std::string(90, 'x'), "", "", "", ""}, {" ^Ok ", "", ""});
    // With 73 characters the text starts at column 3, the frame runs from 1 to 78, and the shadow
    // reaches 79, the last column of the screen. One character more would no longer fit.
    EXPECT_EQ(m.longest, 73);
    EXPECT_GE(m.left, 0);
    EXPECT_LE(m.right + 1, 79);  // shadow included
}
