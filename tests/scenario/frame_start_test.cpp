// Start-up through the command line: DOS mode fades the palette out before
// and in after the first screen; every start sets palette entries 1, 2, 6.
#include <gtest/gtest.h>

#include "frame_support.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {
// Scales a level of 0..63 to 0..255, rounded to the nearest: adding 31, half of 63, before the
// division does it. Level 15 is 60.7 and gives (3825 + 31) / 63 = 61.
int level(int v) { return (v * 255 + 31) / 63; }
}  // namespace

TEST(FrameStart, DosModeFadesOutAndInOnce) {
    // Case does not matter and letters after "DOS" are ignored; "DO", tried in the next test, is
    // too short.
    for (const char* word : {"dos", "DOSX"}) {
        Scenario s;
        s.start({word});
        // LIGHTOFF(30) before and LIGHTON(35) after the first screen.
        EXPECT_GE(s.now(), 127 * 0.030 + 127 * 0.035 - 1e-6) << word;
        // The two fades take 8.255 s. A third of either kind would add at least 3.81 s and break
        // this limit.
        EXPECT_LT(s.now(), 127 * 0.030 + 127 * 0.035 + 1.0) << word;
        auto pal = s.backend().palette();
        ASSERT_EQ(pal.size(), 16u);
        EXPECT_EQ(pal[6].red, level(63));
        EXPECT_EQ(pal[6].green, level(63));
        EXPECT_EQ(pal[6].blue, 0);
        EXPECT_EQ(pal[7].red, level(42));
        EXPECT_EQ(s.column_of(4, "Öffnen"), 5);
    }
}

TEST(FrameStart, OtherWordsDoNotFadeButSetThreeEntries) {
    for (const char* word : {"WIN", "DO", "x"}) {
        Scenario s;
        s.start({word});
        EXPECT_LT(s.now(), 1.0) << word;
        auto pal = s.backend().palette();
        EXPECT_TRUE(pal[1].set && pal[2].set && pal[6].set) << word;
        EXPECT_EQ(pal[2].red, level(15));
        EXPECT_EQ(pal[2].green, level(30));
        EXPECT_EQ(pal[2].blue, level(31));
        EXPECT_EQ(pal[1].blue, level(62));
        // A fade would have written all sixteen entries, so an unset entry 7 shows that none ran.
        EXPECT_FALSE(pal[7].set) << word;
        EXPECT_EQ(s.column_of(4, "Öffnen"), 5);
    }
}

TEST(FrameStart, ExitInDosModeFadesAndRestoresThePalette) {
    Scenario s;
    s.start({"DOS"});
    const double before = s.now();
    s.press(key::alt_x);
    s.type("j");
    EXPECT_EQ(s.wait_exit(), 0);
    // Leaving takes a fade of 30 ms steps and one of 1 ms steps: 3.81 + 0.127 = 3.937 s.
    EXPECT_GE(s.now() - before, 127 * 0.030 + 127 * 0.001 - 1e-6);
    EXPECT_GE(s.backend().palette_resets(), 1);
}
