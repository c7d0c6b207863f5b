/*
 * Turns colour strings into DOS attribute bytes and back. parse_color_string cuts the text at
 * commas and hands each piece to parse_color_pair, which first collects the flags that may stand
 * anywhere in the pair and then has parse_side read each side of the slash. No state is kept
 * between calls.
 */
#include "runtime/console/color.h"

#include <cctype>

namespace xb {

namespace {

struct Side {
    int color = 0;
    bool any = false;
};

// Colour of one side of a pair: letters add up as bits, digits give a
// colour number; everything else is ignored here.
Side parse_side(std::string_view s) {
    Side side;
    int number = -1;
    for (char raw : s) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        switch (c) {
            case 'B': side.color |= 1; side.any = true; break;
            case 'G': side.color |= 2; side.any = true; break;
            case 'R': side.color |= 4; side.any = true; break;
            case 'W': side.color |= 7; side.any = true; break;
            case 'U': side.color |= 1; side.any = true; break;  // underline shows blue in colour
            case 'N': side.any = true; break;
            default:
                if (c >= '0' && c <= '9') {
                    number = (number < 0 ? 0 : number * 10) + (c - '0');
                    // Clamping after each digit keeps a long run from overflowing: "12" gives 1,
                    // then 12; "99" gives 9, then 15.
                    if (number > 15) number = 15;
                    side.any = true;
                }
        }
    }
    // Letters and number are combined as bits, so "R1" gives 4 | 1 = 5.
    if (number >= 0) side.color |= number;
    return side;
}

}  // namespace

std::optional<std::uint8_t> parse_color_pair(std::string_view pair) {
    std::string text;
    for (char c : pair)
        if (c != ' ' && c != '\t') text += c;
    if (text.empty()) return std::nullopt;

    bool bright_fg = false, bright_bg = false, inverse = false, blank = false;
    for (char raw : text) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (c == '+') bright_fg = true;
        if (c == '*') bright_bg = true;
        if (c == 'I') inverse = true;
        if (c == 'X') blank = true;
    }
    if (blank) return std::uint8_t{0};

    int fg = 0, bg = 0;
    if (inverse) {
        fg = 0;
        bg = 7;
    } else {
        auto slash = text.find('/');
        Side f = parse_side(std::string_view(text).substr(0, slash));
        fg = f.color;
        if (slash != std::string::npos) bg = parse_side(std::string_view(text).substr(slash + 1)).color;
    }
    // "GR+/B" has fg 6 and bg 1, giving 0x16, and the plus makes it 0x1E. A background of 8 to 15
    // loses its high bit to the mask here and gets it back as bit 7 below: "N/9" is 0x90.
    int attr = (fg & 0x0F) | ((bg & 0x07) << 4);
    if (bright_fg) attr |= 0x08;
    if (bright_bg || bg > 7) attr |= 0x80;
    return static_cast<std::uint8_t>(attr);
}

ColorSlots parse_color_string(std::string_view text) {
    ColorSlots slots;
    std::size_t start = 0;
    for (int i = 0; i < color_slot_count && start <= text.size(); ++i) {
        auto comma = text.find(',', start);
        auto part = text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start);
        slots[i] = parse_color_pair(part);
        if (comma == std::string_view::npos) break;
        // After a trailing comma start equals text.size(); that last part is empty and leaves its
        // slot nullopt.
        start = comma + 1;
    }
    return slots;
}

std::string color_pair_text(std::uint8_t attr) {
    static constexpr const char* names[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
    std::string s = names[attr & 7];
    if (attr & 0x08) s += '+';
    s += '/';
    s += names[(attr >> 4) & 7];
    if (attr & 0x80) s += '*';
    return s;
}

}  // namespace xb
