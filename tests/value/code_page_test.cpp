// Code pages: the language-driver bytes, the one-to-one conversion tables,
// case mapping, conversion across code pages and the text-file conversion.
#include <gtest/gtest.h>

#include <set>

#include "runtime/value/code_page.h"
#include "runtime/value/cp437.h"

using namespace xb::literals;
using xb::CodePage;

namespace {

// Bytes of characters in a code page, written out here from its published
// assignments, not from the engine's tables.
struct KnownByte {
    CodePage cp;
    unsigned char byte;
    const char* utf8;
};
const KnownByte kKnown[] = {
    {CodePage::cp1252, 0xE4, "ä"}, {CodePage::cp1252, 0xC4, "Ä"}, {CodePage::cp1252, 0xF6, "ö"},
    {CodePage::cp1252, 0xD6, "Ö"}, {CodePage::cp1252, 0xFC, "ü"}, {CodePage::cp1252, 0xDC, "Ü"},
    {CodePage::cp1252, 0xDF, "ß"}, {CodePage::cp1252, 0xE9, "é"}, {CodePage::cp850, 0x84, "ä"},
    {CodePage::cp850, 0x8E, "Ä"},  {CodePage::cp850, 0x94, "ö"},  {CodePage::cp850, 0x99, "Ö"},
    {CodePage::cp850, 0x81, "ü"},  {CodePage::cp850, 0x9A, "Ü"},  {CodePage::cp850, 0xE1, "ß"},
    {CodePage::cp852, 0x84, "ä"},  {CodePage::cp852, 0x94, "ö"},  {CodePage::cp852, 0x81, "ü"},
    {CodePage::cp852, 0x8E, "Ä"},  {CodePage::cp1250, 0xE4, "ä"}, {CodePage::cp1250, 0xD6, "Ö"},
    {CodePage::cp1250, 0xFC, "ü"}, {CodePage::cp1250, 0xDF, "ß"}, {CodePage::cp1251, 0xE0, "а"},
    {CodePage::cp866, 0xA0, "а"},  {CodePage::cp866, 0xB0, "░"},  {CodePage::cp852, 0xC4, "─"},
};

}  // namespace

TEST(CodePage, LanguageDriverBytesNameTheirCodePages) {
    const std::pair<std::uint8_t, CodePage> marks[] = {
        {0x01, CodePage::cp437},  {0x02, CodePage::cp850},  {0x03, CodePage::cp1252}, {0x57, CodePage::cp1252},
        {0x64, CodePage::cp852},  {0xC8, CodePage::cp1250}, {0xC9, CodePage::cp1251}, {0x26, CodePage::cp866},
        {0x65, CodePage::cp866},
    };
    for (auto [mark, cp] : marks) {
        ASSERT_TRUE(xb::code_page_from_mark(mark).has_value()) << int(mark);
        EXPECT_EQ(*xb::code_page_from_mark(mark), cp) << int(mark);
    }
    for (std::uint8_t unknown : {0x00, 0x04, 0x7D, 0xFF}) EXPECT_FALSE(xb::code_page_from_mark(unknown));
    // A new table gets a byte that names its code page again.
    for (CodePage cp : xb::all_code_pages) EXPECT_EQ(xb::code_page_from_mark(xb::code_page_mark(cp)), cp);
    EXPECT_EQ(xb::code_page_mark(CodePage::cp437), 0x01);
    EXPECT_EQ(xb::code_page_mark(CodePage::cp1252), 0x03);
}

TEST(CodePage, NamesAreReadAsTheSettingWritesThem) {
    EXPECT_EQ(xb::code_page_from_name("1252"), CodePage::cp1252);
    EXPECT_EQ(xb::code_page_from_name(" cp850 "), CodePage::cp850);
    EXPECT_EQ(xb::code_page_from_name("CP866"), CodePage::cp866);
    EXPECT_FALSE(xb::code_page_from_name("1253"));
    EXPECT_FALSE(xb::code_page_from_name(""));
    EXPECT_EQ(xb::code_page_name(CodePage::cp1252), "CP1252");
    EXPECT_EQ(xb::text_code_page_from_name("utf-8"), (xb::TextCodePage{CodePage::cp437, true}));
    EXPECT_EQ(xb::text_code_page_from_name("UTF8"), (xb::TextCodePage{CodePage::cp437, true}));
    EXPECT_EQ(xb::text_code_page_from_name("1250"), (xb::TextCodePage{CodePage::cp1250, false}));
    EXPECT_FALSE(xb::text_code_page_from_name("latin1"));
}

TEST(CodePage, EveryByteValueRoundTripsThroughEachTable) {
    for (CodePage cp : xb::all_code_pages) {
        const auto& t = xb::code_page_tables(cp);
        std::set<int> images;
        for (int b = 0; b < 256; ++b) {
            images.insert(t.to437[b]);
            EXPECT_EQ(t.from437[t.to437[b]], b) << xb::code_page_name(cp) << " byte " << b;
            EXPECT_EQ(t.to437[t.from437[b]], b) << xb::code_page_name(cp) << " byte " << b;
            if (b < 128) {
                EXPECT_EQ(t.to437[b], b);
            }
        }
        EXPECT_EQ(images.size(), 256u) << xb::code_page_name(cp);
    }
    EXPECT_TRUE(xb::code_page_tables(CodePage::cp437).identity());
}

TEST(CodePage, CharactersBothCodePagesHaveMapToEachOther) {
    for (const auto& k : kKnown) {
        const auto& t = xb::code_page_tables(k.cp);
        std::string cp437 = xb::cp437_from_utf8(k.utf8);
        ASSERT_EQ(cp437.size(), 1u);
        if (cp437 == "?") continue;  // not a CP437 character: paired, not mapped
        EXPECT_EQ(t.to437[k.byte], static_cast<unsigned char>(cp437[0])) << xb::code_page_name(k.cp) << " " << k.utf8;
    }
    // Every CP437 character a code page also has is reached from its byte there.
    for (CodePage cp : xb::all_code_pages) {
        const auto& t = xb::code_page_tables(cp);
        for (int b = 128; b < 256; ++b)
            for (int c = 128; c < 256; ++c)
                if (t.unicode[b] == xb::cp437_unicode[c]) {
                    EXPECT_EQ(t.to437[b], c) << xb::code_page_name(cp) << " " << b;
                }
    }
}

TEST(CodePage, UpperOfUmlautsInEachCodePage) {
    // UPPER works on the CP437 text: "äöü" read from any of these code pages
    // upper-cases to "ÄÖÜ", and written back gives the code page's capitals.
    for (CodePage cp : {CodePage::cp437, CodePage::cp850, CodePage::cp852, CodePage::cp1250, CodePage::cp1252}) {
        const auto& t = xb::code_page_tables(cp);
        std::string stored = xb::converted(t.from437, "äöü"_cp);
        std::string upper = xb::cp437_upper_text(xb::converted(t.to437, stored));
        EXPECT_EQ(upper, "ÄÖÜ"_cp) << xb::code_page_name(cp);
        // The code page's own upper case (SORT's case-blind orders) agrees.
        std::string own = stored;
        for (char& c : own) c = static_cast<char>(t.upper[static_cast<unsigned char>(c)]);
        EXPECT_EQ(xb::converted(t.to437, own), "ÄÖÜ"_cp) << xb::code_page_name(cp);
    }
}

TEST(CodePage, AcrossCodePagesAMissingCharacterBecomesItsNearestOrAQuestionMark) {
    struct Case {
        CodePage from, to;
        unsigned char byte, want;
    };
    const Case cases[] = {
        {CodePage::cp1252, CodePage::cp850, 0xE4, 0x84},  // ä stays ä
        {CodePage::cp1252, CodePage::cp437, 0x80, 'E'},   // € has no counterpart: E
        {CodePage::cp1252, CodePage::cp437, 0x84, '"'},   // „
        {CodePage::cp1252, CodePage::cp437, 0x96, '-'},   // –
        {CodePage::cp1252, CodePage::cp437, 0xC0, 'A'},   // À without its accent
        {CodePage::cp1250, CodePage::cp437, 0xF5, 0x94},  // ő -> ö
        {CodePage::cp1250, CodePage::cp1252, 0x8A, 0x8A}, // Š exists in both
        {CodePage::cp1251, CodePage::cp1252, 0xE0, '?'},  // Cyrillic а: nothing near
        {CodePage::cp437, CodePage::cp1252, 0xC4, '-'},   // ─
        {CodePage::cp437, CodePage::cp1252, 0xE0, '?'},   // α
        {CodePage::cp850, CodePage::cp850, 0xC4, 0xC4},   // same code page: unchanged
    };
    for (const auto& c : cases) {
        auto r = xb::recode_table(c.from, c.to);
        EXPECT_EQ(r[c.byte], c.want) << xb::code_page_name(c.from) << "->" << xb::code_page_name(c.to) << " "
                                     << int(c.byte);
    }
    // Losses name exactly the bytes whose character changes.
    auto losses = xb::recode_losses(CodePage::cp1252, CodePage::cp850);
    bool euro = false;
    for (auto [from, to] : losses) {
        EXPECT_NE(from, 0xE4);  // ä is no loss
        if (from == 0x80) euro = true;
    }
    EXPECT_TRUE(euro);
    EXPECT_TRUE(xb::recode_losses(CodePage::cp850, CodePage::cp850).empty());
}

TEST(CodePage, TextFilesInEachTextCodePage) {
    const std::string text = "Grüße, Ärger ─ 5°\r\n\f"_cp;
    struct Case {
        const char* name;
        std::string bytes;  // the file as other tools write it
    };
    const Case cases[] = {
        {"437", text},
        {"UTF-8", "Grüße, Ärger ─ 5°\r\n\f"},
        {"1252", "Gr\xFC\xDF" "e, \xC4rger " + std::string(1, static_cast<char>(xb::code_page_tables(CodePage::cp1252).from437[0xC4])) + " 5\xB0\r\n\f"},
        {"850", "Gr\x81\xE1" "e, \x8Erger \xC4 5\xF8\r\n\f"},
    };
    for (const auto& c : cases) {
        auto tp = *xb::text_code_page_from_name(c.name);
        EXPECT_EQ(xb::text_to_file(text, tp), c.bytes) << c.name;
        EXPECT_EQ(xb::text_from_file(c.bytes, tp), text) << c.name;
        EXPECT_EQ(xb::text_file_length(c.bytes, tp), text.size()) << c.name;
    }
    // UTF-8: a byte order mark is dropped, what CP437 lacks reads as '?'.
    auto utf8 = *xb::text_code_page_from_name("UTF-8");
    EXPECT_EQ(xb::text_from_file("\xEF\xBB\xBF" "€uro", utf8), "?uro");
    EXPECT_EQ(xb::text_file_length("\xEF\xBB\xBF" "€uro", utf8), 4u);
    EXPECT_EQ(xb::text_file_length("\xC3", utf8), xb::text_from_file("\xC3", utf8).size());
}
