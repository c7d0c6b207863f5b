// Palette fades and colour registers, on a console without a screen.
#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "ui/native/palette.h"

using karteo::native::default_palette;
using karteo::native::Palette;
using karteo::native::Rgb;

namespace {
// settings stays declared above con because members are initialised in declaration order and con
// is built from it.
struct Bench {
    xb::Settings settings;
    xb::Console con{settings};
    Palette pal;
};
}  // namespace

TEST(FramePalette, SetRgbClampsColourAndLevels) {
    Bench b;
    b.pal.setrgb(b.con, 20, 70, 10, 10);
    // Colour 20 ends up in register 15 and level 70 becomes 63: both stop at the top of their
    // range instead of wrapping there.
    EXPECT_EQ(b.pal.registers()[15], (Rgb{63, 10, 10}));
    // Only the low eight bits count: 256 + 3 is colour 3, 256 + 5 is level 5.
    b.pal.setrgb(b.con, 259, 261, 1, 2);
    EXPECT_EQ(b.pal.registers()[3], (Rgb{5, 1, 2}));
    // The fade table is untouched.
    EXPECT_EQ(b.pal.fade_table()[15], default_palette()[15]);
}

TEST(FramePalette, LightonEndsOnDefaultsAndLeavesTableForLightoff) {
    Bench b;
    b.pal.lighton(b.con, 35);
    EXPECT_EQ(b.pal.registers()[7], (Rgb{42, 42, 42}));
    for (int c = 0; c < 16; ++c) EXPECT_EQ(b.pal.registers()[c], default_palette()[c]) << c;
    b.pal.setrgb(b.con, 6, 63, 63, 0);
    EXPECT_EQ(b.pal.registers()[6], (Rgb{63, 63, 0}));
    // setrgb changes the register alone. Colour 6 still has its default 42, 21, 0 in the fade
    // table.
    EXPECT_EQ(b.pal.fade_table()[6], (Rgb{42, 21, 0}));
    b.pal.lightoff(b.con, 30);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(b.pal.registers()[c], (Rgb{0, 0, 0})) << c;
}

TEST(FramePalette, FadeTimingOnTheClock) {
    Bench b;
    double t0 = b.con.clock().now();
    b.pal.lightoff(b.con, 30);
    // A fade is 127 steps, so 30 ms a step gives 127 * 0.030 = 3.81 s on the console's clock.
    EXPECT_NEAR(b.con.clock().now() - t0, 127 * 0.030, 1e-6);
    t0 = b.con.clock().now();
    // With a delay of 0 the fade takes no time at all, yet it must still arrive at the full
    // default levels.
    b.pal.lighton(b.con, 0);
    EXPECT_NEAR(b.con.clock().now() - t0, 0.0, 1e-9);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(b.pal.registers()[c], default_palette()[c]) << c;
}

TEST(FramePalette, DefaultRgbLoadsTheStandardLevelsAndKeepsTheFadeTable) {
    Bench b;
    b.pal.lightoff(b.con, 0);  // fade table and registers black
    b.pal.setrgb(b.con, 6, 63, 63, 0);
    b.pal.defaultrgb(b.con);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(b.pal.registers()[c], default_palette()[c]) << c;
        // The table was made black by lightoff. Had defaultrgb written the table as well as the
        // registers, the default colours would show up here.
        EXPECT_EQ(b.pal.fade_table()[c], (Rgb{0, 0, 0})) << c;
    }
}
