// Key codes of the xBase console.
//
// INKEY(), LASTKEY(), SET KEY and every wait speak these numbers; the
// terminal backend decodes terminal input into them and the program's key
// tables use the same values. Several keys share a code, as on the original
// keyboard (Home and Ctrl-A are both 1, PgDn and Ctrl-C both 3, Ctrl-End and
// Ctrl-W both 23); Alt-C, Alt-D and Ctrl-S all arrive as 0. Printable
// characters are their CP437 byte (32..254); 255 is the mouse key.
#pragma once

namespace xb::key {

inline constexpr int none = 0;

inline constexpr int enter = 13;
inline constexpr int esc = 27;
inline constexpr int tab = 9;
inline constexpr int shift_tab = 271;
inline constexpr int backspace = 8;
inline constexpr int space = 32;

inline constexpr int up = 5;
inline constexpr int down = 24;
inline constexpr int left = 19;
inline constexpr int right = 4;
inline constexpr int home = 1;
inline constexpr int end = 6;
inline constexpr int pgup = 18;
inline constexpr int pgdn = 3;
inline constexpr int ins = 22;
inline constexpr int del = 7;

inline constexpr int ctrl_left = 26;
inline constexpr int ctrl_right = 2;
inline constexpr int ctrl_home = 29;
inline constexpr int ctrl_end = 23;
inline constexpr int ctrl_pgup = 31;
inline constexpr int ctrl_pgdn = 30;

// Ctrl + letter is the letter's position in the alphabet (Ctrl-S is 0).
inline constexpr int ctrl(char letter) {
    int n = (letter >= 'a' && letter <= 'z') ? letter - 'a' + 1 : letter - 'A' + 1;
    return n == 19 ? 0 : n;
}
inline constexpr int ctrl_c = 3;
inline constexpr int ctrl_q = 17;
inline constexpr int ctrl_t = 20;
inline constexpr int ctrl_w = 23;
inline constexpr int ctrl_y = 25;

inline constexpr int f1 = 28;
inline constexpr int f2 = -1;
inline constexpr int f3 = -2;
inline constexpr int f4 = -3;
inline constexpr int f5 = -4;
inline constexpr int f6 = -5;
inline constexpr int f7 = -6;
inline constexpr int f8 = -7;
inline constexpr int f9 = -8;
inline constexpr int f10 = -9;
inline constexpr int f11 = -40;
inline constexpr int f12 = -41;

// F1..F10 (n = 1..10) plain and with a modifier.
inline constexpr int fn(int n) { return n == 1 ? f1 : n <= 10 ? 1 - n : n == 11 ? f11 : f12; }
inline constexpr int shift_fn(int n) { return -9 - n; }  // Shift-F1 -10 .. Shift-F10 -19
inline constexpr int ctrl_fn(int n) { return -19 - n; }  // Ctrl-F1 -20 .. Ctrl-F10 -29
inline constexpr int alt_fn(int n) { return -29 - n; }   // Alt-F1 -30 .. Alt-F10 -39

// Alt + letter: 256 + the letter's scan code on a US keyboard.
inline constexpr int alt_q = 272, alt_w = 273, alt_e = 274, alt_r = 275, alt_t = 276,
                     alt_y = 277, alt_u = 278, alt_i = 279, alt_o = 280, alt_p = 281;
inline constexpr int alt_a = 286, alt_s = 287, alt_d = 0, alt_f = 289, alt_g = 290,
                     alt_h = 291, alt_j = 292, alt_k = 293, alt_l = 294;
inline constexpr int alt_z = 300, alt_x = 301, alt_c = 0, alt_v = 303, alt_b = 304,
                     alt_n = 305, alt_m = 306;

// Alt code of a letter in either case; 0 for Alt-C and Alt-D (and for a
// character that is not a letter).
inline constexpr int alt(char letter) {
    constexpr int codes[26] = {alt_a, alt_b, alt_c, alt_d, alt_e, alt_f, alt_g, alt_h, alt_i,
                               alt_j, alt_k, alt_l, alt_m, alt_n, alt_o, alt_p, alt_q, alt_r,
                               alt_s, alt_t, alt_u, alt_v, alt_w, alt_x, alt_y, alt_z};
    if (letter >= 'a' && letter <= 'z') return codes[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z') return codes[letter - 'A'];
    return 0;
}

inline constexpr int mouse = 255;

}  // namespace xb::key
