// Palette fades and colour registers (LIGHTON, LIGHTOFF, SETRGB, DEFAULTRGB).
//
// The 16 text colours hold red, green and blue levels 0..63. The fades keep
// their own table of current levels (starting at the standard VGA text
// palette) and step each channel by its class (0 for level 0, 6 for 21,
// 3 for 42, 2 for 63) over 127 passes, so a fade always ends exactly on the
// default levels or on black. Register writes go to a sink (the console's
// palette, which the terminal shows where it can); the wait between passes
// runs on the console's clock. SETRGB and DEFAULTRGB never
// change the fade table.
#pragma once

#include <array>

#include "app/colour_state.h"
#include "runtime/console/console.h"

namespace karteo::native {

// The fades over a set of levels: the program's (held in the globals) or,
// default-constructed, a set of its own.
class Palette {
public:
    Palette() : levels_(own_) {}
    explicit Palette(PaletteLevels& levels) : levels_(levels) {}
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    void lighton(xb::Console& con, int ms_per_step);   // black -> default palette
    void lightoff(xb::Console& con, int ms_per_step);  // fade table -> black
    // Only the low eight bits of each argument count; colour above 15 -> 15,
    // level above 63 -> 63.
    void setrgb(xb::Console& con, int colour, int red, int green, int blue);
    void defaultrgb(xb::Console& con);

    const std::array<Rgb, 16>& fade_table() const { return levels_.table; }
    // The levels last written to each register.
    const std::array<Rgb, 16>& registers() const { return levels_.shown; }

private:
    void fade(xb::Console& con, bool up, int ms);
    void write(xb::Console& con, int colour, Rgb levels);

    PaletteLevels own_;
    PaletteLevels& levels_;
};

}  // namespace karteo::native
