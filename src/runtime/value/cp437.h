// Code page 437: the program's one character set.
//
// Every text inside the runtime and the program is a byte string in CP437,
// one byte per screen cell. Source files are UTF-8; literal texts with
// non-ASCII letters are converted at compile time with the _cp literal:
//     using namespace xb::literals;  std::string s = "Öffnen"_cp;
// A character that CP437 cannot show is a compile error.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace xb {

// Unicode code point of each CP437 byte, including the glyphs of 1-31 and 127.
inline constexpr std::array<char32_t, 256> cp437_unicode = [] {
    std::array<char32_t, 256> t{};
    constexpr char32_t low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    constexpr char32_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
        0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
        0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
        0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
        0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
        0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
        0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
        0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
        0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
        0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
        0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    for (int i = 0; i < 32; ++i) t[i] = low[i];
    for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
    t[127] = 0x2302;
    for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
    return t;
}();

// CP437 byte for a code point: printable ASCII as itself, then the upper
// half, then the glyphs of 1-31 and 127; -1 when CP437 has no such character.
constexpr int cp437_from_unicode(char32_t c) {
    if (c >= 32 && c < 127) return static_cast<int>(c);
    for (int i = 128; i < 256; ++i)
        if (cp437_unicode[i] == c) return i;
    for (int i = 1; i < 32; ++i)
        if (cp437_unicode[i] == c) return i;
    if (c == 0x2302) return 127;
    if (c < 32) return static_cast<int>(c);  // control codes pass through
    return -1;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input gives 0xFFFD.
constexpr char32_t utf8_decode(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0xFFFD;
        auto n = static_cast<unsigned char>(s[i]);
        if ((n & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (n & 0x3F);
        ++i;
    }
    return c;
}

// Upper and lower case of one CP437 byte: ASCII letters and the letters that
// exist in both cases in CP437 (ä Ä, ö Ö, ü Ü, é É, å Å, æ Æ, ç Ç, ñ Ñ).
// Every other byte maps to itself.
inline constexpr std::array<unsigned char, 256> cp437_upper_table = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
    // lower -> upper: ä Ä  ö Ö  ü Ü  é É  å Å  æ Æ  ç Ç  ñ Ñ
    constexpr unsigned char pairs[][2] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90},
                                          {0x86, 0x8F}, {0x91, 0x92}, {0x87, 0x80}, {0xA4, 0xA5}};
    for (auto& p : pairs) t[p[0]] = p[1];
    return t;
}();
inline constexpr std::array<unsigned char, 256> cp437_lower_table = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 256; ++i)
        if (cp437_upper_table[i] != i) t[cp437_upper_table[i]] = static_cast<unsigned char>(i);
    return t;
}();
constexpr char cp437_upper(char c) {
    return static_cast<char>(cp437_upper_table[static_cast<unsigned char>(c)]);
}
constexpr unsigned char cp437_upper(unsigned char c) { return cp437_upper_table[c]; }
constexpr char cp437_lower(char c) {
    return static_cast<char>(cp437_lower_table[static_cast<unsigned char>(c)]);
}
// Letters in the sense of ISALPHA: ASCII letters and every CP437 letter of the
// table above, plus ß.
constexpr bool cp437_is_letter(char c) {
    auto b = static_cast<unsigned char>(c);
    return cp437_upper_table[b] != b || cp437_lower_table[b] != b || b == 0xE1;
}

// The text with every byte through cp437_upper (UPPER()).
inline std::string cp437_upper_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = cp437_upper(c);
    return out;
}

// The key a name of the language is looked up by: upper case, significant
// to its first 10 characters (variables, functions).
inline std::string identifier_key(std::string_view name) {
    std::string k;
    k.reserve(10);
    for (char c : name) {
        if (k.size() == 10) break;
        k += cp437_upper(c);
    }
    return k;
}

// UTF-8 -> CP437 at run time; characters CP437 lacks become '?'.
std::string cp437_from_utf8(std::string_view utf8);
// CP437 -> UTF-8; bytes 1-31 and 127 become their glyphs when glyphs is true.
std::string utf8_from_cp437(std::string_view cp437, bool glyphs = false);
// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c);

namespace detail {
template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

template <std::size_t N>
struct Cp437Text {
    char bytes[N]{};
    std::size_t size = 0;
};

template <std::size_t N>
constexpr Cp437Text<N> to_cp437(const Utf8Literal<N>& lit) {
    Cp437Text<N> out;
    std::string_view s(lit.bytes, N - 1);
    std::size_t i = 0;
    while (i < s.size()) {
        int code = cp437_from_unicode(utf8_decode(s, i));
        if (code < 0) throw "character not in code page 437";
        out.bytes[out.size++] = static_cast<char>(code);
    }
    return out;
}
}  // namespace detail

namespace literals {
template <detail::Utf8Literal L>
std::string operator""_cp() {
    static constexpr auto text = detail::to_cp437(L);
    return std::string(text.bytes, text.size);
}
}  // namespace literals

}  // namespace xb
