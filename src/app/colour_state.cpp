/*
 * Supplies the sixteen colours that both PaletteLevels tables start from. The static array is
 * shared by const reference; each table copies it, so fades leave it unchanged.
 */
#include "app/colour_state.h"

namespace karteo::native {

const std::array<Rgb, 16>& default_palette() {
    static const std::array<Rgb, 16> p = {{{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                           {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}}};
    return p;
}

}  // namespace karteo::native
