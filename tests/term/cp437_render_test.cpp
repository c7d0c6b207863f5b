/*
 * Checks the CP437 table against the conversions in both directions, and the order of the DOS
 * colours against the ANSI one.
 */
#include <gtest/gtest.h>

#include "runtime/term/terminal_backend.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

TEST(Cp437, AllCodesRoundTripThroughUnicode) {
    // Starts at 1 because code 0 shares the blank with code 32 and so has no way back.
    for (int code = 1; code < 256; ++code) {
        char32_t u = cp437_unicode[static_cast<std::size_t>(code)];
        EXPECT_EQ(cp437_from_unicode(u), code) << code;
        std::string one(1, static_cast<char>(code));
        EXPECT_EQ(cp437_from_utf8(utf8_from_cp437(one, true)), one) << code;
    }
    // 0 shows as a blank.
    EXPECT_EQ(cp437_unicode[0], U' ');
}

TEST(Cp437, GlyphsOfControlCodesAndBoxes) {
    struct G {
        int code;
        char32_t u;
    };
    for (G g : {G{16, U'►'}, G{17, U'◄'}, G{18, U'↕'}, G{30, U'▲'}, G{31, U'▼'}, G{127, U'⌂'},
                G{0xB0, U'░'}, G{0xB1, U'▒'}, G{0xB2, U'▓'}, G{0xDB, U'█'}, G{0xFE, U'■'},
                G{0xF9, U'∙'}, G{0xC9, U'╔'}, G{0xC4, U'─'}, G{0x84, U'ä'}, G{0xE1, U'ß'}})
        EXPECT_EQ(cp437_unicode[static_cast<std::size_t>(g.code)], g.u) << g.code;
}

TEST(DosColours, MapToAnsiOrder) {
    // DOS keeps blue in bit 0 and red in bit 2, ANSI the reverse, so 1 becomes 4 and 3 becomes 6.
    // Bit 3, bright, stays: 9 becomes 12.
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int dos = 0; dos < 16; ++dos) EXPECT_EQ(ansi_from_dos_color(dos), ansi[dos]) << dos;
}

}  // namespace
}  // namespace xb
