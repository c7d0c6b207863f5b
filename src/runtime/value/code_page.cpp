/*
 * Converts single-byte text between CP437 and the other code pages, and recodes bytes from one
 * code page to another. kPages is the source: build() makes the conversion tables from it, once,
 * on the first call of code_page_tables(), and the text and recoding functions work from those.
 * Two kinds of mapping exist and must not be mixed up: to437 and from437 pair all bytes one to one
 * and lose nothing, while recode_table() goes by character and may lose some.
 */
#include "runtime/value/code_page.h"

#include <algorithm>

#include "runtime/value/code_page_tables.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

// unicode and upper cover only bytes 128 to 255, so entry 0 belongs to byte 128. Null means the
// CP437 tables apply.
struct PageInfo {
    CodePage cp;
    std::uint8_t mark;  // the byte a new table gets
    const char32_t* unicode;
    const unsigned char* upper;
};

// CP437 must stay first, as lookups fall back to entry 0. The number of entries must match the
// array in code_page_tables(), which pairs with this one by index.
constexpr PageInfo kPages[] = {
    {CodePage::cp437, 0x01, nullptr, nullptr},
    {CodePage::cp850, 0x02, code_page_data::unicode_850, code_page_data::upper_850},
    {CodePage::cp852, 0x64, code_page_data::unicode_852, code_page_data::upper_852},
    {CodePage::cp866, 0x65, code_page_data::unicode_866, code_page_data::upper_866},
    {CodePage::cp1250, 0xC8, code_page_data::unicode_1250, code_page_data::upper_1250},
    {CodePage::cp1251, 0xC9, code_page_data::unicode_1251, code_page_data::upper_1251},
    {CodePage::cp1252, 0x03, code_page_data::unicode_1252, code_page_data::upper_1252},
};

const PageInfo& info(CodePage cp) {
    for (const auto& p : kPages)
        if (p.cp == cp) return p;
    return kPages[0];
}

// Starts from the identity, which is already the result for CP437. For other pages it rearranges
// the upper half so that to437 uses each value exactly once.
CodePageTables build(const PageInfo& p) {
    CodePageTables t{};
    t.cp = p.cp;
    for (int b = 0; b < 256; ++b) {
        t.to437[b] = t.from437[b] = static_cast<unsigned char>(b);
        t.upper[b] = b < 128 || !p.upper ? cp437_upper_table[b] : p.upper[b - 128];
        t.unicode[b] = b < 128 ? static_cast<char32_t>(b) : p.unicode ? p.unicode[b - 128] : cp437_unicode[b];
    }
    if (!p.unicode) return t;
    // Characters both code pages have pair up; the rest of the upper halves
    // pair in ascending order.
    bool taken437[256] = {}, taken[256] = {};
    // First pass, by character: é is 0xE9 in CP1252 and 0x82 in CP437, so these two pair up. The
    // taken flags keep a CP437 byte from being used twice.
    for (int b = 128; b < 256; ++b)
        for (int c = 128; c < 256; ++c)
            if (!taken437[c] && cp437_unicode[c] == t.unicode[b]) {
                t.to437[b] = static_cast<unsigned char>(c);
                taken437[c] = taken[b] = true;
                break;
            }
    // Second pass, for what is left. Each match used up one byte on both sides, so as many are
    // free as are needed and c cannot run past 255. If 0x81 and 0x90 were left and CP437 had 0xB0
    // and 0xB1 free, 0x81 would get 0xB0 and 0x90 would get 0xB1.
    int c = 128;
    for (int b = 128; b < 256; ++b) {
        if (taken[b]) continue;
        while (taken437[c]) ++c;
        t.to437[b] = static_cast<unsigned char>(c);
        taken437[c] = true;
    }
    // Replaces every entry of from437 only because to437 is one to one; a repeated value would
    // leave an old identity entry behind.
    for (int b = 0; b < 256; ++b) t.from437[t.to437[b]] = static_cast<unsigned char>(b);
    return t;
}

// The binary search needs the table sorted by from. The result 0 means no equivalent, which ends
// the chain in recode_table().
char32_t nearest_of(char32_t u) {
    const auto* end = code_page_data::nearest + code_page_data::nearest_count;
    const auto* it = std::lower_bound(code_page_data::nearest, end, u,
                                      [](const code_page_data::NearestPair& p, char32_t x) { return p.from < x; });
    return it != end && it->from == u ? it->to : 0;
}

// The byte of character u in t, or -1.
int byte_of(const CodePageTables& t, char32_t u) {
    if (u < 128) return static_cast<int>(u);
    for (int b = 128; b < 256; ++b)
        if (t.unicode[b] == u) return b;
    return -1;
}

// A character is assigned unless it stands for an unassigned byte (0x80-0x9F).
bool assigned(char32_t u) { return u >= 0xA0 || u < 0x80; }

// Drops every blank and tab, inside the name as well, so "cp 1252" becomes "CP1252". Only ASCII
// letters are raised, whatever the locale.
std::string upper_ascii(std::string_view s) {
    std::string out;
    for (char ch : s)
        if (ch != ' ' && ch != '\t') out += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    return out;
}

}  // namespace

std::optional<CodePage> code_page_from_mark(std::uint8_t mark) {
    switch (mark) {
        case 0x01: return CodePage::cp437;
        case 0x02: return CodePage::cp850;
        // Two marks each are accepted for CP1252 and CP866, but code_page_mark() gives only 0x03
        // and 0x65, so a mark does not always survive the round trip.
        case 0x03:
        case 0x57: return CodePage::cp1252;
        case 0x64: return CodePage::cp852;
        case 0xC8: return CodePage::cp1250;
        case 0xC9: return CodePage::cp1251;
        case 0x26:
        case 0x65: return CodePage::cp866;
        default: return std::nullopt;
    }
}

std::uint8_t code_page_mark(CodePage cp) { return info(cp).mark; }

// The digits must match completely: " cp850" becomes "850" and is found, while "0850" or a bare
// "CP" is not.
std::optional<CodePage> code_page_from_name(std::string_view name) {
    std::string n = upper_ascii(name);
    if (n.starts_with("CP")) n.erase(0, 2);
    for (const auto& p : kPages)
        if (n == std::to_string(static_cast<int>(p.cp))) return p.cp;
    return std::nullopt;
}

std::string code_page_name(CodePage cp) { return "CP" + std::to_string(static_cast<int>(cp)); }

// The tables are built on first use and then stay, so callers may keep the reference.
const CodePageTables& code_page_tables(CodePage cp) {
    static const std::array<CodePageTables, 7> tables = [] {
        std::array<CodePageTables, 7> a{};
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = build(kPages[i]);
        return a;
    }();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (kPages[i].cp == cp) return tables[i];
    return tables[0];
}

std::array<unsigned char, 256> recode_table(CodePage from, CodePage to) {
    const CodePageTables& f = code_page_tables(from);
    const CodePageTables& t = code_page_tables(to);
    std::array<unsigned char, 256> r{};
    for (int b = 0; b < 256; ++b) {
        r[b] = static_cast<unsigned char>(b);
        if (b < 128 || from == to) continue;
        const char32_t u = f.unicode[b];
        int got = assigned(u) ? byte_of(t, u) : -1;
        // Each step asks for the nearest of the previous character until the target has one. A
        // chain that reaches ASCII always ends there, as byte_of() finds those in every page; the
        // table must not lead in a circle.
        if (got < 0 && assigned(u)) {
            // The nearest equivalent, or its own nearest (Ő -> Ö -> O).
            for (char32_t n = nearest_of(u); got < 0 && n; n = nearest_of(n)) got = byte_of(t, n);
        }
        r[b] = static_cast<unsigned char>(got < 0 ? '?' : got);
    }
    return r;
}

// Compares characters, not bytes, so a changed byte for the same character is no loss. From CP852
// to CP1252, Ő turned into Ö is listed as (0x8A, 0xD6).
std::vector<std::pair<unsigned char, unsigned char>> recode_losses(CodePage from, CodePage to) {
    std::vector<std::pair<unsigned char, unsigned char>> out;
    if (from == to) return out;
    const CodePageTables& f = code_page_tables(from);
    const CodePageTables& t = code_page_tables(to);
    const auto r = recode_table(from, to);
    for (int b = 128; b < 256; ++b)
        if (t.unicode[r[b]] != f.unicode[b]) out.emplace_back(static_cast<unsigned char>(b), r[b]);
    return out;
}

// ---- text files ---------------------------------------------------------------

std::optional<TextCodePage> text_code_page_from_name(std::string_view name) {
    // The UTF-8 result has a fixed cp, so two such values compare equal.
    std::string n = upper_ascii(name);
    if (n == "UTF-8" || n == "UTF8") return TextCodePage{CodePage::cp437, true};
    if (auto cp = code_page_from_name(name)) return TextCodePage{*cp, false};
    return std::nullopt;
}

std::string text_code_page_name(TextCodePage tp) { return tp.utf8 ? "UTF-8" : code_page_name(tp.cp); }

// Uses from437 where text_from_file() uses to437. They are inverses, so text in a single-byte code
// page comes back unchanged.
std::string text_to_file(std::string_view cp437, TextCodePage tp) {
    if (tp.utf8) return utf8_from_cp437(cp437, false);
    const CodePageTables& t = code_page_tables(tp.cp);
    return t.identity() ? std::string(cp437) : converted(t.from437, cp437);
}

namespace {
std::string_view without_bom(std::string_view s) {
    return s.starts_with("\xEF\xBB\xBF") ? s.substr(3) : s;
}
}  // namespace

std::string text_from_file(std::string_view bytes, TextCodePage tp) {
    if (tp.utf8) {
        // cp437_from_utf8 keeps control codes and makes anything else CP437
        // lacks a '?'; the glyph characters of 1-31 and 127 read as those codes.
        return cp437_from_utf8(without_bom(bytes));
    }
    const CodePageTables& t = code_page_tables(tp.cp);
    return t.identity() ? std::string(bytes) : converted(t.to437, bytes);
}

// Has to skip the byte order mark as text_from_file() does, or the counts would differ.
// utf8_decode() moves i forward itself: a mark followed by é and a line feed is 6 bytes and counts
// as 2.
std::size_t text_file_length(std::string_view bytes, TextCodePage tp) {
    if (!tp.utf8) return bytes.size();
    std::string_view s = without_bom(bytes);
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) (void)utf8_decode(s, i);
    return n;
}

}  // namespace xb
