/*
 * Checks how colour text becomes a screen attribute, with the foreground in the low four bits and
 * the background above it. Single pairs go through parse_color_pair; whole strings go to a Console
 * without a backend, where the comma-separated pairs fill the slots in order. The last test goes
 * from attribute to text and back.
 */
#include <gtest/gtest.h>

#include "runtime/console/color.h"
#include "runtime/console/console.h"

namespace xb {
namespace {

struct PairCase {
    const char* text;
    int attr;  // -1: empty pair
};

TEST(ColorPair, LettersAddUpAndModifiersApply) {
    // N, B, G and R count 0, 1, 2 and 4 and add up in any order; + adds 8 to the foreground and *
    // adds 0x80. GR+/RB+ is 2+4+8 = 14 over 4+1 = 5, hence 0x5E: the + after the background
    // changes nothing.
    const PairCase cases[] = {
        {"W/N", 0x07},     {"N/W", 0x70},      {"BG/N", 0x03},    {"GR+/RB+", 0x5E},
        {"GR+/W", 0x7E},   {"W+/B", 0x1F},     {"RGB/R", 0x47},   {"N+/BG", 0x38},
        {"BG+", 0x0B},     {"W", 0x07},        {"I", 0x70},       {"X", 0x00},
        {"w+/b", 0x1F},    {"W/B*", 0x97},     {"*W/B", 0x97},    {"+W/B", 0x1F},
        {" GR+ / R ", 0x4E}, {"", -1},         {"  ", -1},        {"N/N", 0x00},
        {"RB/N", 0x05},    {"GB/R", 0x43},     {"15/1", 0x1F},    {"?!/N", 0x00},
    };
    for (const auto& c : cases) {
        auto got = parse_color_pair(c.text);
        if (c.attr < 0) {
            // Blank text gives no attribute at all, unlike N/N, whose 0x00 is a real result.
            EXPECT_FALSE(got.has_value()) << c.text;
        } else {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.attr) << c.text;
        }
    }
}

TEST(ColorString, SlotsAndEmptySlotsKeepTheirValue) {
    Settings settings;
    Console con(settings);
    EXPECT_EQ(con.color(), "W/N,N/W,N,N,N/W");
    EXPECT_EQ(con.attr(ColorSlot::Standard), 0x07);
    EXPECT_EQ(con.attr(ColorSlot::Enhanced), 0x70);

    // set_color returns the string it replaces, so a caller can put the old colours back later.
    EXPECT_EQ(con.set_color("W+/B,GR+/N,I,I,W/B"), "W/N,N/W,N,N,N/W");
    EXPECT_EQ(con.attr(ColorSlot::Standard), 0x1F);
    EXPECT_EQ(con.attr(ColorSlot::Enhanced), 0x0E);
    EXPECT_EQ(con.attr(ColorSlot::Border), 0x70);
    EXPECT_EQ(con.attr(ColorSlot::Background), 0x70);
    EXPECT_EQ(con.attr(ColorSlot::Unselected), 0x17);

    // Fewer slots, and an empty one, leave the others as they are.
    EXPECT_EQ(con.set_color("N/G,,X"), "W+/B,GR+/N,I,I,W/B");
    EXPECT_EQ(con.attr(ColorSlot::Standard), 0x20);
    EXPECT_EQ(con.attr(ColorSlot::Enhanced), 0x0E);
    EXPECT_EQ(con.attr(ColorSlot::Border), 0x00);
    EXPECT_EQ(con.attr(ColorSlot::Unselected), 0x17);
    // SETCOLOR gives back the string exactly as it was set.
    EXPECT_EQ(con.set_color("bg/n"), "N/G,,X");
    EXPECT_EQ(con.color(), "bg/n");
}

TEST(ColorString, AttrOfDoesNotChangeTheCurrentColour) {
    Settings settings;
    Console con(settings);
    con.set_color("BG/N,N/W");
    // attr_of lays its string over the current slots for this one answer; a slot it does not name
    // comes from the current colour.
    EXPECT_EQ(con.attr_of("GR+/RB+"), 0x5E);
    EXPECT_EQ(con.attr_of("GR+/RB+", ColorSlot::Enhanced), 0x70);  // from the current colour
    EXPECT_EQ(con.attr(), 0x03);
    EXPECT_EQ(con.color(), "BG/N,N/W");
}

TEST(ColorString, PairTextReadsBack) {
    for (int a : {0x00, 0x07, 0x1F, 0x5E, 0x70, 0x97, 0xFF}) {
        auto text = color_pair_text(static_cast<std::uint8_t>(a));
        auto back = parse_color_pair(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, a) << text;
    }
}

}  // namespace
}  // namespace xb
