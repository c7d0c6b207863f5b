/*
 * Converts texts between UTF-8 and CP437 one character at a time through the header's table.
 */
#include "runtime/value/cp437.h"

namespace xb {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00FC gives 0xC3 0xBC: its top bits, 3, go into the lead byte and its low six, 0x3C,
        // into the second.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string cp437_from_utf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // utf8_decode moves i by at least one byte, so the loop ends; malformed input gives
        // 0xFFFD, which becomes '?'.
        int code = cp437_from_unicode(utf8_decode(utf8, i));
        out += static_cast<char>(code < 0 ? '?' : code);
    }
    return out;
}

std::string utf8_from_cp437(std::string_view cp437, bool glyphs) {
    std::string out;
    out.reserve(cp437.size() * 2);
    for (unsigned char b : cp437) {
        // With glyphs set, byte 0 comes out as a blank, its table entry.
        if (!glyphs && (b < 32 || b == 127))
            out += static_cast<char>(b);
        else
            append_utf8(out, cp437_unicode[b]);
    }
    return out;
}

}  // namespace xb
