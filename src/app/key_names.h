// The program's key names (INITTASTEN): a table of names over the runtime's
// key codes (xb::key), the only set of key codes there is.
//
// The pull-down engine finds the Alt code of a hotkey letter by
// looking up "ALT_" + letter by name, so key_by_name() knows every constant.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/console/keys.h"

namespace karteo::taste {

inline constexpr int esc = xb::key::esc, enter = xb::key::enter, tab = xb::key::tab,
                     leertaste = xb::key::space;
inline constexpr int pfeil_up = xb::key::up, pfeil_down = xb::key::down,
                     pfeil_link = xb::key::left, pfeil_rech = xb::key::right;
inline constexpr int bild_up = xb::key::pgup, bild_down = xb::key::pgdn, pos1 = xb::key::home,
                     ende = xb::key::end;
inline constexpr int ctrl_pos1 = xb::key::ctrl_home, ctrl_ende = xb::key::ctrl_end,
                     ctrl_b_up = xb::key::ctrl_pgup, ctrl_b_dow = xb::key::ctrl_pgdn;
inline constexpr int einfg = xb::key::ins, entf = xb::key::del, ctrl_w = xb::key::ctrl_w,
                     ctrl_y = xb::key::ctrl_y, ctrl_t = xb::key::ctrl_t;
inline constexpr int f1 = xb::key::f1, f2 = xb::key::f2, f3 = xb::key::f3, f4 = xb::key::f4,
                     f5 = xb::key::f5, f6 = xb::key::f6, f7 = xb::key::f7, f8 = xb::key::f8,
                     f9 = xb::key::f9, f10 = xb::key::f10;
inline constexpr int alt_d = xb::key::alt_d;
inline constexpr int alt_q = xb::key::alt_q, alt_w = xb::key::alt_w, alt_e = xb::key::alt_e,
                     alt_r = xb::key::alt_r, alt_t = xb::key::alt_t, alt_y = xb::key::alt_y,
                     alt_u = xb::key::alt_u, alt_i = xb::key::alt_i, alt_o = xb::key::alt_o,
                     alt_p = xb::key::alt_p;
inline constexpr int alt_a = xb::key::alt_a, alt_s = xb::key::alt_s, alt_f = xb::key::alt_f,
                     alt_g = xb::key::alt_g, alt_h = xb::key::alt_h, alt_j = xb::key::alt_j,
                     alt_k = xb::key::alt_k, alt_l = xb::key::alt_l;
inline constexpr int alt_z = xb::key::alt_z, alt_x = xb::key::alt_x, alt_v = xb::key::alt_v,
                     alt_b = xb::key::alt_b, alt_n = xb::key::alt_n, alt_m = xb::key::alt_m;
inline constexpr int maus = xb::key::mouse;  // the mouse key; it has no name in the program

// Value of the constant with that name ("ALT_U", "esc"; any case);
// nullopt when there is none (ALT_C has none: Alt-C arrives as 0 like Alt-D).
std::optional<int> key_by_name(std::string_view name);

}  // namespace karteo::taste
