/*
 * Fades the 16 text colours between black and their default levels and sets single registers.
 * Register changes go through write, which records the levels in levels_.shown and passes them to
 * the console. The fades step levels_.table, which outlives the call, so lightoff starts wherever
 * the last fade stopped.
 */
#include "ui/native/palette.h"

#include <algorithm>

namespace karteo::native {

namespace {
int step_class(int level) {
    switch (level) {
        case 21: return 6;
        case 42: return 3;
        case 63: return 2;
        default: return 0;
    }
}
}  // namespace

void Palette::write(xb::Console& con, int colour, Rgb levels) {
    levels_.shown[colour] = levels;
    con.set_rgb(colour, levels.r, levels.g, levels.b);
}

void Palette::fade(xb::Console& con, bool up, int ms) {
    const auto& def = default_palette();
    int s = 0;
    // Each pass shows the table before stepping it, so one pass more than the steps is needed. 126
    // passes are 21 rounds of s = 1 to 6, giving 21, 42 and 63 steps for classes 6, 3 and 2; pass
    // 127 has s = 1, steps nothing and shows the final levels.
    for (int pass = 0; pass < 127; ++pass) {
        ++s;
        for (int c = 0; c < 16; ++c) {
            write(con, c, levels_.table[c]);
            int* level[3] = {&levels_.table[c].r, &levels_.table[c].g, &levels_.table[c].b};
            const int base[3] = {def[c].r, def[c].g, def[c].b};
            for (int ch = 0; ch < 3; ++ch) {
                int q = step_class(base[ch]);
                if (q != 0 && s % q == 0) *level[ch] += up ? 1 : -1;
                // Levels stay inside 0..63 even after a LIGHTOFF that did
                // not start from a full palette.
                *level[ch] = std::clamp(*level[ch], 0, 63);
            }
        }
        if (s >= 6) s = 0;
        // Show the pass, then wait on the runtime clock.
        if (ms > 0) con.sleep(ms / 1000.0);
    }
}

void Palette::lighton(xb::Console& con, int ms) {
    levels_.table.fill(Rgb{});
    fade(con, true, ms);
}

void Palette::lightoff(xb::Console& con, int ms) { fade(con, false, ms); }

void Palette::setrgb(xb::Console& con, int colour, int red, int green, int blue) {
    colour = std::min(colour & 0xFF, 15);
    write(con, colour, Rgb{std::min(red & 0xFF, 63), std::min(green & 0xFF, 63), std::min(blue & 0xFF, 63)});
}

void Palette::defaultrgb(xb::Console& con) {
    for (int c = 0; c < 16; ++c) write(con, c, default_palette()[c]);
}

}  // namespace karteo::native
