/*
 * Checks what drawing leaves in the console's 25 by 80 cells, each a character and an attribute,
 * using a Console without a backend. Text goes in through say, qout, box and the fills and is read
 * back with row_text, cell or save_screen. Saved images are plain strings that restore_screen can
 * write to any rectangle. Strings marked _cp are converted to CP437, so that each frame character
 * is one byte and one cell.
 */
#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

using namespace xb::literals;

// col has to lie within the row, or substr throws; a len beyond the end of the row just gives a
// shorter text.
std::string text_at(const Console& con, int row, int col, int len) {
    return con.row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(len));
}

TEST(Box, NineCharacterFrameFillsTheInside) {
    Settings s;
    Console con(s);
    con.set_color("W/B");
    con.say(3, 5, "XXXXXXXX");
    // The frame runs clockwise from the top left corner: corner, top, corner, right, corner,
    // bottom, corner, left. The ninth character fills the inside; with eight the inside stays.
    std::string frame = "╔═╗║╝═╚║ "_cp;
    con.box(2, 4, 5, 9, frame);
    EXPECT_EQ(text_at(con, 2, 4, 6), "╔════╗"_cp);
    EXPECT_EQ(text_at(con, 3, 4, 6), "║    ║"_cp);
    EXPECT_EQ(text_at(con, 4, 4, 6), "║    ║"_cp);
    EXPECT_EQ(text_at(con, 5, 4, 6), "╚════╝"_cp);
    EXPECT_EQ(text_at(con, 3, 10, 3), "XXX");  // right of the box untouched
    EXPECT_EQ(con.cell(3, 6).attr, 0x17);
}

TEST(Box, EightCharacterFrameKeepsTheInside) {
    Settings s;
    Console con(s);
    con.say(3, 5, "ABCD");
    con.box(2, 4, 4, 9, "┌─┐│┘─└│"_cp);
    EXPECT_EQ(text_at(con, 2, 4, 6), "┌────┐"_cp);
    EXPECT_EQ(text_at(con, 3, 4, 6), "│ABCD│"_cp);
    EXPECT_EQ(text_at(con, 4, 4, 6), "└────┘"_cp);
}

TEST(Box, ClippedAndDegenerateBoxesAreSafe) {
    Settings s;
    Console con(s);
    auto before = con.save_screen();
    con.box(5, 5, 4, 10, "12345678");  // bottom above top: nothing
    con.box(5, 10, 8, 9, "12345678");  // right left of left: nothing
    EXPECT_EQ(con.save_screen(), before);
    con.box(22, 75, 30, 90, "12345678");  // runs off the screen
    // Only the left end of the top edge is on the screen: the corner '1', then '2' for the edge.
    // The right side at column 90 is cut off, not moved inwards.
    EXPECT_EQ(text_at(con, 22, 75, 5), "12222");
    EXPECT_EQ(text_at(con, 24, 75, 5), "8    ");
    con.box(-3, -3, 1, 1, "ABCDEFGH");
    // Row 1 is the bottom edge here, and column 1 its right corner: 'F' is the edge and 'E' the
    // corner.
    EXPECT_EQ(text_at(con, 1, 0, 2), "FE");
}

TEST(SaveScreen, RoundTripsOfRectangles) {
    Settings s;
    Console con(s);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            con.say_attr(r, c, std::string(1, static_cast<char>(' ' + (r * 80 + c) % 90)),
                         static_cast<std::uint8_t>((r * 7 + c) & 0xFF));
    const auto full = con.save_screen();
    EXPECT_EQ(full.size(), 25u * 80u * 2u);

    struct Rect {
        int t, l, b, r;
    };
    for (Rect rc : {Rect{0, 0, 24, 79}, Rect{2, 0, 22, 79}, Rect{5, 10, 5, 10}, Rect{10, 30, 14, 70}}) {
        auto part = con.save_screen(rc.t, rc.l, rc.b, rc.r);
        EXPECT_EQ(part.size(), static_cast<std::size_t>((rc.b - rc.t + 1) * (rc.r - rc.l + 1) * 2));
        con.clear_to(rc.t, rc.l, rc.b, rc.r);
        // Makes sure that the clearing changed something, so that the comparison after restoring
        // proves that restore_screen did the work.
        EXPECT_NE(con.save_screen(), full);
        con.restore_screen(rc.t, rc.l, rc.b, rc.r, part);
        EXPECT_EQ(con.save_screen(), full) << rc.t << "," << rc.l;
    }
}

TEST(SaveScreen, ImageMovesToAnotherPlaceAndShortImagesStop) {
    Settings s;
    Console con(s);
    con.say_attr(0, 0, "ab", 0x1E);
    con.say_attr(1, 0, "cd", 0x2F);
    // Two bytes a cell, character then attribute, row by row. The image holds no position or size,
    // so the rectangle given to restore_screen decides where its rows break.
    auto img = con.save_screen(0, 0, 1, 1);
    con.restore_screen(10, 20, 11, 21, img);
    EXPECT_EQ(text_at(con, 10, 20, 2), "ab");
    EXPECT_EQ(text_at(con, 11, 20, 2), "cd");
    EXPECT_EQ(con.cell(11, 21).attr, 0x2F);
    // An image of three cells (and a stray byte) fills three cells only.
    con.restore_screen(20, 0, 20, 9, std::string("x\x01y\x02z\x03q", 7));
    EXPECT_EQ(text_at(con, 20, 0, 4), "xyz ");
    EXPECT_EQ(con.cell(20, 2).attr, 0x03);
}

TEST(Output, QuestionMarkStartsANewLineAndScrollsAtTheBottom) {
    Settings s;
    Console con(s);
    con.clear_screen();
    // qout moves to a new line before it writes, so after clearing the first text lands on row 1
    // and the cursor stays behind the text.
    con.qout("one");
    con.qout("two");
    EXPECT_EQ(text_at(con, 1, 0, 3), "one");
    EXPECT_EQ(text_at(con, 2, 0, 3), "two");
    EXPECT_EQ(con.row(), 2);
    EXPECT_EQ(con.col(), 3);
    for (int i = 0; i < 30; ++i) con.qout("line " + std::to_string(i));
    EXPECT_EQ(text_at(con, 24, 0, 7), "line 29");
    EXPECT_EQ(text_at(con, 23, 0, 7), "line 28");
    EXPECT_EQ(con.row(), 24);
}

TEST(Output, SayClipsAndSetsThePosition) {
    Settings s;
    Console con(s);
    con.say(3, 76, "abcdefg");
    EXPECT_EQ(text_at(con, 3, 76, 4), "abcd");
    EXPECT_EQ(text_at(con, 4, 0, 3), "   ");
    EXPECT_EQ(con.row(), 3);
    // The column counts the whole text, 76 + 7 = 83, although only four characters fit.
    EXPECT_EQ(con.col(), 83);
    con.say(30, 5, "nowhere");  // off the screen: nothing drawn, no crash
    con.set_pos(7, 9);
    EXPECT_EQ(con.row(), 7);
    EXPECT_EQ(con.col(), 9);
}

TEST(Output, AttributeFillKeepsOrSetsTheCharacter) {
    Settings s;
    Console con(s);
    con.say(4, 4, "abc");
    con.fill_attr(4, 4, 4, 6, 0x3F);
    EXPECT_EQ(text_at(con, 4, 4, 3), "abc");
    EXPECT_EQ(con.cell(4, 5).attr, 0x3F);
    // Where char is signed, 0xB2 would arrive as -78 without the cast.
    con.fill_attr(3, 0, 21, 79, 3, static_cast<unsigned char>("▓"_cp[0]));
    EXPECT_EQ(con.cell(4, 5).ch, 0xB2);
    EXPECT_EQ(con.cell(21, 79).attr, 3);
    EXPECT_EQ(con.cell(22, 0).ch, ' ');
}

}  // namespace
}  // namespace xb
