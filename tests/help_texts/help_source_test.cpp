// The help-text source: its format and the checks that keep every entry
// inside its window, the screen and CP437.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_source.h"
#include "utilities/help.h"

using karteo::helpgen::HelpSource;
using karteo::helpgen::parse_help_source;

namespace {

// Looks for a part of a message in the errors, so a case passes whichever entry the error names
// and whatever other errors stand beside it.
bool has_error(const HelpSource& src, const std::string& part) {
    for (const auto& e : src.errors)
        if (e.find(part) != std::string::npos) return true;
    return false;
}

// Joins the errors one to a line for the failure output, so a failed check shows what the parser
// did report.
std::string all_errors(const HelpSource& src) {
    std::string s;
    for (const auto& e : src.errors) s += e + "\n";
    return s;
}

}  // namespace

TEST(HelpSource, ReadsHeadersWithBlanksInNamesAndTrimsBlankLines) {
    // The sample mixes blank lines around the text, a comment between two text lines and one line
    // ending in CR LF, and the checks below expect none of these in the entries.
    const HelpSource src = parse_help_source(
        "# comment\n"
        "\n"
        "@ \"MAKEMENU\" \"_taste    1\" \" 647\" 5 10 10 70\n"
        "\n"
        "Erste Zeile\n"
        "# a comment inside is skipped\n"
        "  eingerückt\n"
        "\n"
        "@ \"CHANGEDIR\" \"_VERZEICHN\" \"P1_8\" 2 0 6 79\n"
        "Verzeichnis wählen\r\n");
    // Both asserts stop the test here, because the checks below index entries 0 and 1.
    ASSERT_TRUE(src.errors.empty()) << all_errors(src);
    ASSERT_EQ(src.entries.size(), 2u);
    const auto& a = src.entries[0];
    EXPECT_EQ(a.proc, "MAKEMENU");
    EXPECT_EQ(a.var, "_taste    1");
    EXPECT_EQ(a.code, " 647");
    EXPECT_EQ(a.top, 5);
    EXPECT_EQ(a.left, 10);
    EXPECT_EQ(a.bottom, 10);
    EXPECT_EQ(a.right, 70);
    // The blank lines at both ends and the comment are gone, while the indent of the second line
    // is kept.
    EXPECT_EQ(a.lines, (std::vector<std::string>{"Erste Zeile", "  eingerückt"}));
    EXPECT_EQ(karteo::helpgen::entry_key(a), karteo::help_key("MAKEMENU", "_taste    1", " 647"));
    // The three parts are joined without a gap and in upper case: 8 + 11 + 4 = 23 characters, then
    // 17 blanks fill the key to 40. The blanks inside the variable name and before 647 count as
    // part of the key.
    EXPECT_EQ(karteo::helpgen::entry_key(a), "MAKEMENU_TASTE    1 647" + std::string(17, ' '));
    EXPECT_EQ(src.entries[1].lines, (std::vector<std::string>{"Verzeichnis wählen"}));
    // CP437, lines joined by CR LF (ä is 0x84).
    EXPECT_EQ(karteo::helpgen::memo_text(src.entries[1]), "Verzeichnis w\x84hlen");
    // No CR LF follows the last line. The literal is split after \x81 (ü) because the c of "ckt"
    // would otherwise be read as another hex digit.
    EXPECT_EQ(karteo::helpgen::memo_text(a), "Erste Zeile\r\n  einger\x81" "ckt");
}

TEST(HelpSource, RefusesUnsoundEntries) {
    struct Case {
        const char* what;
        std::string source;
        const char* error;
    };
    const std::string ok_text = "Text\n";
    // Each source breaks one rule. Rows run from 0 to 24 and columns from 0 to 79, so bottom 25
    // and right 80 are refused. A window has bottom - top - 2 text rows: 5 to 7 leaves none, and 5
    // to 9 leaves two for the three lines given. The last case repeats a key because "A" and "a"
    // are equal once in upper case.
    const std::vector<Case> cases = {
        {"header syntax", "@ MAKEMENU \"\" \"1\" 5 10 10 70\n" + ok_text, "expected @"},
        {"missing number", "@ \"A\" \"\" \"1\" 5 10 10\n" + ok_text, "expected @"},
        {"text before entry", "Text\n@ \"A\" \"\" \"1\" 5 10 10 70\n" + ok_text, "text before the first entry"},
        {"long procedure", "@ \"ABCDEFGHIJK\" \"\" \"1\" 5 10 10 70\n" + ok_text, "procedure name"},
        {"long variable", "@ \"A\" \"V234567890123456\" \"1\" 5 10 10 70\n" + ok_text, "variable name"},
        {"empty code", "@ \"A\" \"\" \"\" 5 10 10 70\n" + ok_text, "help code"},
        {"long code", "@ \"A\" \"\" \"P123456789X\" 5 10 10 70\n" + ok_text, "help code"},
        {"below the screen", "@ \"A\" \"\" \"1\" 20 10 25 70\n" + ok_text, "inside the 80 x 25 screen"},
        {"right of the screen", "@ \"A\" \"\" \"1\" 5 10 10 80\n" + ok_text, "inside the 80 x 25 screen"},
        {"no text row", "@ \"A\" \"\" \"1\" 5 10 7 70\n" + ok_text, "no text row"},
        {"too narrow", "@ \"A\" \"\" \"1\" 5 10 10 33\n" + ok_text, "too narrow"},
        {"no text", "@ \"A\" \"\" \"1\" 5 10 10 70\n\n", "has no text"},
        {"too many lines", "@ \"A\" \"\" \"1\" 5 10 9 70\n1\n2\n3\n", "do not fit"},
        // 57 characters for 56 columns (right - left - 4), umlauts counted once.
        {"too wide", "@ \"A\" \"\" \"1\" 5 10 10 70\n" + std::string(54, 'x') + "äöü\n", "the window room 56"},
        {"not in CP437", "@ \"A\" \"\" \"1\" 5 10 10 70\nPreis in €\n", "CP437"},
        {"glyph of a control byte", "@ \"A\" \"\" \"1\" 5 10 10 70\nweiter →\n", "CP437"},
        {"tab", "@ \"A\" \"\" \"1\" 5 10 10 70\na\tb\n", "control character"},
        {"same key twice",
         "@ \"A\" \"\" \"1\" 5 10 10 70\nx\n@ \"a\" \"\" \"1\" 5 10 10 70\ny\n", "already used"},
    };
    // EXPECT lets the loop go on after a failure, so one run reports each case that fails.
    for (const Case& c : cases) {
        const HelpSource src = parse_help_source(c.source);
        EXPECT_TRUE(has_error(src, c.error)) << c.what << ":\n" << all_errors(src);
    }
}

TEST(HelpSource, ALineAsWideAsTheWindowAndAsManyLinesAsRowsFit) {
    // The accepted side of both limits: 9 - 5 - 2 = 2 rows and 70 - 10 - 4 = 56 columns, each
    // filled completely.
    const HelpSource src =
        parse_help_source("@ \"A\" \"\" \"1\" 5 10 9 70\n" + std::string(56, 'x') + "\n" + std::string(56, 'y') + "\n");
    EXPECT_TRUE(src.errors.empty()) << all_errors(src);
}
