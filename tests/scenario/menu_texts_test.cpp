// Menu texts as the user reads them: every item and every item message of
// the catalogue shows its German letters (a literal not marked as CP437
// would show "├╢" for "ö"), no program source holds such an unmarked
// literal, and a hotkey that moves the bar leaves no highlighted stripe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame_support.h"
#include "ui/menu.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

int item_row(int u) { return 3 + u; }

// The characters a German menu text may show: printable ASCII and the
// umlauts and ß, nothing of the CP437 graphics a UTF-8 byte would become.
std::string foreign_characters(const std::string& utf8) {
    static const std::string allowed[] = {"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß"};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c < 0x20) out += "?";
            ++i;
            continue;
        }
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const std::string ch = utf8.substr(i, n);
        bool ok = false;
        for (const auto& a : allowed) ok = ok || ch == a;
        if (!ok) out += ch;
        i += n;
    }
    return out;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(' ');
    auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The item text of a pull-down row: between the frame's two "│".
std::string item_text(const std::string& row) {
    const std::string bar = "│";
    auto a = row.find(bar);
    if (a == std::string::npos) return row;
    auto b = row.find(bar, a + bar.size());
    return trim(row.substr(a + bar.size(), b == std::string::npos ? std::string::npos : b - a - bar.size()));
}

}  // namespace

TEST(MenuTexts, EveryItemAndMessageShowsItsLetters) {
    Scenario s;
    start_program(s);
    const int items[] = {10, 7, 9, 4, 3};
    int seen = 0;
    for (int h = 1; h <= 5; ++h) {
        for (int u = 1; u <= items[h - 1]; ++u) {
            SCOPED_TRACE("item " + std::to_string(h) + "." + std::to_string(u));
            const std::string text = item_text(s.row_text(item_row(u)));
            const std::string message = trim(s.row_text(22));
            EXPECT_FALSE(text.empty()) << s.dump();
            EXPECT_FALSE(message.empty()) << s.dump();
            EXPECT_EQ(foreign_characters(text), "") << text;
            EXPECT_EQ(foreign_characters(message), "") << message;
            ++seen;
            s.press(key::down);
        }
        s.press(key::right);
    }
    EXPECT_EQ(seen, 33);
    // The one that slipped once, as the source has it.
    Scenario t;
    start_program(t);
    t.press(key::alt_s);  // Suchen/Löschen
    for (int u = 1; u < 8; ++u) t.press(key::down);
    EXPECT_NE(t.row_of("Wiederherstellen der 'logisch' gelöschten Datensätze"), -1) << t.dump();
}

// A non-ASCII character in a string literal of the program must be marked
// as CP437 (the _cp suffix): unmarked, its UTF-8 bytes reach the screen as
// CP437 graphics.
TEST(MenuTexts, NoSourceHoldsAnUnmarkedNonAsciiLiteral) {
    std::vector<std::string> found;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(KARTEO_SOURCE_DIR) / "src")) {
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string src = ss.str();
        int line = 1;
        for (std::size_t i = 0; i < src.size(); ++i) {
            const char c = src[i];
            if (c == '\n') ++line;
            if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
                while (i < src.size() && src[i] != '\n') ++i;
                ++line;
            } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
                for (i += 2; i + 1 < src.size() && !(src[i] == '*' && src[i + 1] == '/'); ++i)
                    if (src[i] == '\n') ++line;
                ++i;
            } else if (c == '\'') {
                for (++i; i < src.size() && src[i] != '\''; ++i)
                    if (src[i] == '\\') ++i;
            } else if (c == '"') {
                bool high = false;
                for (++i; i < src.size() && src[i] != '"'; ++i) {
                    if (src[i] == '\\') ++i;
                    else if (static_cast<unsigned char>(src[i]) >= 0x80) high = true;
                }
                if (high && src.compare(i + 1, 3, "_cp") != 0)
                    found.push_back(fs::relative(e.path(), KARTEO_SOURCE_DIR).string() + ":" + std::to_string(line));
            }
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST(MenuHotkey, MovingTheBarRepaintsTheOldItemsWholeRow) {
    Scenario s;
    start_after_init(s, [](App& app) {
        // Entries at rows 10..12, columns 21..36 (the longest is 16 wide).
        togglemenu(app, 1, {"^Eins", "^Zwei", "^Dritter Eintrag"}, {"eins", "zwei", "drei"}, 10, 20);
        app.console().inkey(0);  // the screen as togglemenu left it
    });
    const std::uint8_t plain = s.attr_at(12, 33);  // padding of an entry never highlighted
    ASSERT_NE(s.attr_at(10, 33), plain);           // the bar on "Eins", padding included
    s.type("z");                                   // the hotkey of "Zwei" moves the bar there
    // "Eins" takes columns 21..24; behind it the bar's padding is plain again.
    for (int col = 25; col <= 35; ++col) EXPECT_EQ(s.attr_at(10, col), plain) << col << "\n" << s.dump();
    EXPECT_NE(s.attr_at(11, 33), plain);  // the bar on "Zwei"
    s.press(key::esc);
    s.wait_exit();
}
