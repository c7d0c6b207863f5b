// The program's key-name constants (INITTASTEN): the key codes INKEY and
// LASTKEY return, under the names the program uses.
//
// The Alt constants follow the scan codes of a US layout (ALT_Y is the key
// right of T). The pull-down engine finds the Alt code of a hotkey letter by
// looking up "ALT_" + letter by name, so key_by_name() knows every constant.
#pragma once

#include <optional>
#include <string_view>

namespace karteo::taste {

inline constexpr int esc = 27, enter = 13, tab = 9, leertaste = 32;
inline constexpr int pfeil_up = 5, pfeil_down = 24, pfeil_link = 19, pfeil_rech = 4;
inline constexpr int bild_up = 18, bild_down = 3, pos1 = 1, ende = 6;
inline constexpr int ctrl_pos1 = 29, ctrl_ende = 23, ctrl_b_up = 31, ctrl_b_dow = 30;
inline constexpr int einfg = 22, entf = 7, ctrl_w = 23, ctrl_y = 25, ctrl_t = 20;
inline constexpr int f1 = 28, f2 = -1, f3 = -2, f4 = -3, f5 = -4, f6 = -5, f7 = -6, f8 = -7,
                     f9 = -8, f10 = -9;
inline constexpr int alt_d = 0;
inline constexpr int alt_q = 272, alt_w = 273, alt_e = 274, alt_r = 275, alt_t = 276,
                     alt_y = 277, alt_u = 278, alt_i = 279, alt_o = 280, alt_p = 281;
inline constexpr int alt_a = 286, alt_s = 287, alt_f = 289, alt_g = 290, alt_h = 291,
                     alt_j = 292, alt_k = 293, alt_l = 294;
inline constexpr int alt_z = 300, alt_x = 301, alt_v = 303, alt_b = 304, alt_n = 305,
                     alt_m = 306;
inline constexpr int maus = 255;  // the mouse key; it has no name in the program

// Value of the constant with that name ("ALT_U", "esc"; any case);
// nullopt when there is none (ALT_C has none: Alt-C arrives as 0 like Alt-D).
std::optional<int> key_by_name(std::string_view name);

}  // namespace karteo::taste
