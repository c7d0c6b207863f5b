// Code pages of tables and text files.
//
// Inside the program every text is CP437 (cp437.h). A table keeps its own
// code page on disk, named by its language-driver byte (header byte 29);
// the engine converts character and memo contents at the field boundary
// through the code page's conversion table pair (to437, from437): the
// characters both code pages have map to each other, and the remaining byte
// values of the two are paired in ascending order, so that every byte of
// the table's code page reads as one CP437 byte and writes back as itself.
// Bytes below 0x80 are the same in every code page.
//
// Text files (export, import, the text editor, printer output) are written
// and read in a text code page: CP437 itself, one of the table code pages
// (through the same pair, so a file read and written back is unchanged), or
// UTF-8 (characters CP437 lacks read as '?').
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xb {

enum class CodePage : std::uint16_t {
    cp437 = 437,
    cp850 = 850,
    cp852 = 852,
    cp866 = 866,
    cp1250 = 1250,
    cp1251 = 1251,
    cp1252 = 1252,
};

// Every code page, CP437 first.
inline constexpr std::array<CodePage, 7> all_code_pages = {CodePage::cp437,  CodePage::cp850,  CodePage::cp852,
                                                           CodePage::cp866,  CodePage::cp1250, CodePage::cp1251,
                                                           CodePage::cp1252};

// The code page a language-driver byte names; nullopt for 0 and unknown bytes.
std::optional<CodePage> code_page_from_mark(std::uint8_t mark);
// The byte written into a new table of the code page.
std::uint8_t code_page_mark(CodePage cp);
// "437", "CP437", "cp1252", ... (case-blind, blanks around ignored).
std::optional<CodePage> code_page_from_name(std::string_view name);
// "CP437", "CP1252", ...
std::string code_page_name(CodePage cp);

// The conversion of one code page to and from CP437, and its letter cases.
struct CodePageTables {
    CodePage cp;
    std::array<unsigned char, 256> to437;    // table byte -> CP437 byte
    std::array<unsigned char, 256> from437;  // CP437 byte -> table byte (the inverse)
    std::array<unsigned char, 256> upper;    // upper case within the code page
    std::array<char32_t, 256> unicode;       // character of each byte (0x80-0x9F unassigned: itself)
    bool identity() const { return cp == CodePage::cp437; }
};
const CodePageTables& code_page_tables(CodePage cp);

// True when one of the n bytes at p is 0x80 or above: only those differ
// between code pages, so a text without them needs no conversion.
inline bool has_high_bytes(const char* p, std::size_t n) {
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    for (; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    return (any & 0x8080808080808080ull) != 0;
}

// Converts in place / into a new string.
inline void convert_bytes(const std::array<unsigned char, 256>& t, char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<char>(t[static_cast<unsigned char>(p[i])]);
}
inline std::string converted(const std::array<unsigned char, 256>& t, std::string_view s) {
    std::string out(s);
    convert_bytes(t, out.data(), out.size());
    return out;
}

// Byte map from one table code page to another by character (APPEND FROM a
// table of another code page): a character the target has maps to it; one
// it lacks becomes its nearest equivalent there (a letter without its
// accent, a plain quote or dash) or '?'. Bytes below 0x80 map to themselves.
std::array<unsigned char, 256> recode_table(CodePage from, CodePage to);
// The characters of from that have no counterpart in to, with what
// recode_table makes of them: (byte in from, byte in to, '?' included).
std::vector<std::pair<unsigned char, unsigned char>> recode_losses(CodePage from, CodePage to);

// ---- text files -------------------------------------------------------------

struct TextCodePage {
    CodePage cp = CodePage::cp437;
    bool utf8 = false;
    bool operator==(const TextCodePage&) const = default;
};
// The names of code_page_from_name plus "UTF-8" / "UTF8".
std::optional<TextCodePage> text_code_page_from_name(std::string_view name);
std::string text_code_page_name(TextCodePage tp);

// Program text (CP437) as the file's bytes in tp. With UTF-8, bytes 1-31
// and 127 stay control codes (line ends, tabs, form feeds).
std::string text_to_file(std::string_view cp437, TextCodePage tp);
// A file's bytes in tp as program text (CP437): one CP437 byte per character
// of the file. A UTF-8 byte order mark at the start is dropped; characters
// CP437 lacks and malformed sequences become '?'.
std::string text_from_file(std::string_view bytes, TextCodePage tp);
// Number of characters of a file's bytes in tp (the length of
// text_from_file's result, without converting): limits and columns of text
// files count characters.
std::size_t text_file_length(std::string_view bytes, TextCodePage tp);

}  // namespace xb
