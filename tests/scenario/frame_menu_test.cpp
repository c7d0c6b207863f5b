// The main screen and the pull-down menu engine, driven as a user would.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame_support.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {
// Attribute of the highlighted enabled item (RB/N) and of enabled ones (N/BG).
constexpr std::uint8_t kHighlight = 0x05;
// In an attribute the high hex digit is the background and the low one the foreground. A disabled
// item adds 8 to the foreground: 0x30 becomes 0x38.
constexpr std::uint8_t kEnabled = 0x30;
constexpr std::uint8_t kDisabled = 0x38;       // N+/BG
// A disabled item that is current shows this instead of kHighlight, so a search for the current
// item has to accept both values.
constexpr std::uint8_t kHighlightOff = 0x08;   // N+/N

// Row of item u of the open pull-down (menu bar in row 2).
int item_row(int u) { return 3 + u; }
}  // namespace

// Texts are compared by screen cell, so an umlaut counts as one column. Centred lines start at (80
// - length) / 2, rounded down: the title has 11 characters and starts at 34, the 26 of the help
// line in row 22 give 27, the 24 of row 23 give 28.
TEST(FrameMainScreen, LayoutAfterStart) {
    Scenario s;
    start_program(s);
    EXPECT_EQ(s.column_of(0, "Karteo 1.28"), 34);
    EXPECT_EQ(s.column_of(1, "Aktuelles Verzeichnis: "), 0);
    EXPECT_EQ(s.column_of(2, "Datei"), 5);
    EXPECT_EQ(s.column_of(2, "Bearbeiten"), 15);
    EXPECT_EQ(s.column_of(2, "Suchen/Löschen"), 30);
    EXPECT_EQ(s.column_of(2, "Drucken/ASCII"), 49);
    EXPECT_EQ(s.column_of(2, "Utilities"), 67);
    EXPECT_EQ(s.char_at(3, 0), 0xB2);  // ▓ in _FSTANDARD
    EXPECT_EQ(s.attr_at(3, 0), 0x03);
    EXPECT_EQ(s.column_of(20, "▓▓▓▓"), 0);
    EXPECT_EQ(s.attr_at(20, 40), 3);
    EXPECT_EQ(s.column_of(21, "────"), 0);
    EXPECT_EQ(s.column_of(22, "Öffnen einer dBase-Tabelle"), 27);
    EXPECT_EQ(s.column_of(23, "►Keine Tabelle geöffnet◄"), 28);
    EXPECT_EQ(s.column_of(24, "Karteo 1.28"), 0) << s.dump();
    EXPECT_EQ(s.column_of(item_row(1), "Öffnen"), 5);
}

TEST(FrameMainScreen, PullDownOneGeometry) {
    Scenario s;
    start_program(s);
    // Box rows 3..14, columns 3..21; shadow to row 15 and column 22.
    EXPECT_EQ(s.char_at(3, 3), 0xDA);   // ┌
    EXPECT_EQ(s.char_at(3, 21), 0xBF);  // ┐
    EXPECT_EQ(s.char_at(14, 3), 0xC0);  // └
    EXPECT_EQ(s.char_at(14, 21), 0xD9); // ┘
    EXPECT_EQ(s.attr_at(15, 22), 8);
    EXPECT_EQ(s.attr_at(15, 4), 8);
    EXPECT_EQ(s.attr_at(4, 22), 8);
    // The shadow is the box shifted by one row and one column: it starts at column 4, so column 3
    // beneath the left frame stays as it was, and nothing is darkened beyond row 15 or column 22.
    EXPECT_NE(s.attr_at(15, 3), 8);
    EXPECT_NE(s.attr_at(16, 22), 8);
    EXPECT_NE(s.attr_at(15, 23), 8);
    // Item 1 highlighted over w - 1 = 15 cells; items 1.2 disabled, 1.5 enabled.
    EXPECT_EQ(s.attr_at(item_row(1), 5), kHighlight);
    // The last highlighted cell is 5 + 15 - 1 = 19; column 20 stays plain between the bar and the
    // frame in column 21.
    EXPECT_EQ(s.attr_at(item_row(1), 19), kHighlight);
    EXPECT_NE(s.attr_at(item_row(1), 20), kHighlight);
    EXPECT_EQ(s.attr_at(item_row(2), 5), kDisabled);
    // Column 6 is read because column 5 holds the hotkey letter L of this item, which has a colour
    // of its own.
    EXPECT_EQ(s.attr_at(item_row(5), 6), kEnabled);
}

TEST(FrameMainScreen, FirstKeyReplacesNoticeByFunctionKeys) {
    Scenario s;
    start_program(s);
    s.press(key::down);
    EXPECT_EQ(s.column_of(24, "F1-Hilfe"), 2);
    EXPECT_EQ(s.column_of(24, "ALT+X-Ende"), 15);
    EXPECT_EQ(s.column_of(24, "Karteo"), -1);
    EXPECT_EQ(s.attr_at(24, 2), 0x7E);  // GR+/W key name
    EXPECT_EQ(s.attr_at(24, 4), 0x70);  // N/W description
}

// PgUp goes to the first item and PgDn to the last; when that item is already current they jump to
// the opposite end. From item 1, PgDn gives 10 and a second PgDn gives 1, while Down followed by
// PgUp goes from 2 to 1.
TEST(FrameMenu, UpDownPgUpPgDnWrap) {
    struct Case {
        std::vector<int> keys;
        int item;
    } cases[] = {
        {{key::up}, 10},          {{key::pgup}, 10},           {{key::pgdn}, 10},
        {{key::down}, 2},         {{key::pgdn, key::pgdn}, 1}, {{key::up, key::down}, 1},
        {{key::down, key::pgup}, 1}, {{key::down, key::pgdn}, 10},
    };
    for (const auto& c : cases) {
        Scenario s;
        start_program(s);
        for (int k : c.keys) s.press(k);
        for (int u = 1; u <= 10; ++u) {
            // Column 5 is enough for the expected items 1, 2 and 10, which show the bar colour
            // there; item 5, for one, would show 0x0E when current. Item 2 is disabled, hence the
            // second colour.
            bool hi = s.attr_at(item_row(u), 5) == kHighlight || s.attr_at(item_row(u), 5) == kHighlightOff;
            EXPECT_EQ(hi, u == c.item) << "item " << u << " after " << c.keys.size() << " keys\n"
                                       << s.dump();
        }
        EXPECT_EQ(s.row_of("Beenden der aktuellen Anwendung") == 22, c.item == 10);
    }
}

// The pull-down cannot start below its heading in column 67: the box is 77 - 58 + 1 = 20 cells
// wide, so its frame would run from 65 to 84 and leave the 80-column screen. It stands further
// left, with column 78 free for the shadow.
TEST(FrameMenu, AltUOpensUtilitiesAtColumn60) {
    Scenario s;
    start_program(s);
    s.press(key::alt_u);
    EXPECT_EQ(s.column_of(2, "Utilities"), 67);
    EXPECT_EQ(s.attr_at(2, 68), 0x05);  // heading highlighted in RB/N
    EXPECT_EQ(s.column_of(item_row(1), "Textverarbeitung"), 60);
    EXPECT_EQ(s.column_of(item_row(3), "Statistik"), 60);
    EXPECT_EQ(s.char_at(3, 58), 0xDA);  // its box spans columns 58 to 77
    EXPECT_EQ(s.char_at(3, 77), 0xBF);
    EXPECT_EQ(s.attr_at(7, 78), 8);     // shadow one column further
    s.press(key::alt_d);
    EXPECT_EQ(s.column_of(item_row(1), "Öffnen"), 5);
    EXPECT_EQ(s.column_of(item_row(1), "Textverarbeitung"), -1);
}

// The five headings form a ring: Left from the first opens the last.
TEST(FrameMenu, RightAndLeftChangeHeadings) {
    Scenario s;
    start_program(s);
    s.press(key::left);
    EXPECT_EQ(s.column_of(item_row(1), "Textverarbeitung"), 60);
    s.press(key::right);
    EXPECT_EQ(s.column_of(item_row(1), "Öffnen"), 5);
    s.press(key::right);
    EXPECT_EQ(s.column_of(item_row(1), "Browsemodus"), 15);
}

// "Drucken/ASCII" has 13 characters from column 49 and so ends at column 61. That cell belongs to
// it although pull-down 5 already begins at column 60.
TEST(FrameMenu, ClickOnColumn61OfTheBarOpensPullDownFour) {
    Scenario s;
    s.set_mouse(true);
    start_program(s);
    s.click(2, 61);
    EXPECT_EQ(s.column_of(item_row(1), "Listenausdruck"), 49) << s.dump();
    s.click(2, 70);
    EXPECT_EQ(s.column_of(item_row(1), "Textverarbeitung"), 60) << s.dump();
}

TEST(FrameMenu, ClickOnAnItemMakesItCurrent) {
    Scenario s;
    s.set_mouse(true);
    start_program(s);
    s.click(item_row(5), 8);
    EXPECT_EQ(s.attr_at(item_row(5), 6), kHighlight) << s.dump();
    EXPECT_EQ(s.attr_at(item_row(5), 5), 0x0E);  // its hotkey L in GR+/N
    EXPECT_EQ(s.row_of("Löschen einer beliebigen Datei"), 22);
}

TEST(FrameMenu, LettersChooseItemsOfTheOpenPullDownOnly) {
    Scenario s;
    start_program(s);
    s.type("q");  // no such hotkey: unchanged, one item highlighted
    EXPECT_EQ(s.attr_at(item_row(1), 5), kHighlight);
    s.type("u");  // 1.3 is disabled: it becomes current without running
    EXPECT_EQ(s.attr_at(item_row(3), 5), kHighlightOff) << s.dump();
    EXPECT_EQ(s.row_of("Abspeichern der aktuell"), 22);
    s.type("z");  // 1.9 enabled: runs, and stays current beneath its dialog
    EXPECT_EQ(s.attr_at(item_row(9), 5), kHighlight) << s.dump();
}

// In this set 0x08 marks a disabled item that is not current, while the colour set uses the same
// value for a disabled current one, so kHighlightOff would mislead here.
TEST(FrameMenu, MonochromeColours) {
    Scenario s;
    s.set_color(false);
    start_program(s);
    EXPECT_EQ(s.attr_at(item_row(2), 5), 0x08);  // disabled N+/N
    EXPECT_EQ(s.attr_at(item_row(1), 5), 0x70);  // highlighted N/W
}

TEST(FrameMenu, NoColorAsksForTheMonochromeSet) {
    // The variable belongs to the whole process, so it is removed once the program has ended and
    // later tests do not inherit it. EXPECT does not return early, so unsetenv is reached after a
    // failed check too.
    setenv("NO_COLOR", "1", 1);
    Scenario s;
    start_program(s);
    EXPECT_EQ(s.attr_at(item_row(2), 5), 0x08);
    EXPECT_EQ(s.attr_at(item_row(1), 5), 0x70);
    s.press(key::alt_x);
    s.type("j");
    s.wait_exit();
    unsetenv("NO_COLOR");
}

TEST(FrameExit, AnsweringNoOrEscKeepsTheMenu) {
    for (int answer : {int('n'), key::esc}) {
        Scenario s;
        start_program(s);
        s.press(key::alt_x);
        EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich die Anwendung Karteo 1.28 beenden?"), 13)
            << s.dump();
        EXPECT_EQ(s.column_of(13, "Ja"), 20);
        EXPECT_EQ(s.column_of(13, "Nein"), 34);
        EXPECT_EQ(s.column_of(13, "Abbrechen"), 50);
        // A button's frame begins three columns left of its caption word: 20 - 3 = 17 for Ja, 34 -
        // 3 = 31 for Nein.
        EXPECT_EQ(s.char_at(12, 17), 0xC9);  // selected button: double frame ╔
        EXPECT_EQ(s.char_at(12, 31), 0xDA);  // others single ┌
        EXPECT_EQ(s.attr_at(11, 13), 0x4E);  // body GR+/R
        EXPECT_EQ(s.attr_at(13, 20), 0x47);  // hotkey J in RGB/R
        EXPECT_EQ(s.attr_at(13, 21), 0x4E);  // the rest of the caption
        EXPECT_EQ(s.attr_at(16, 70), 8);     // shadow to row 16, column 70
        s.press(answer);
        EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), -1);
        EXPECT_EQ(s.column_of(item_row(1), "Öffnen"), 5);
        EXPECT_FALSE(s.finished());
    }
}

TEST(FrameExit, LetterWithoutButtonKeepsTheQuestion) {
    Scenario s;
    start_program(s);
    s.press(key::alt_x);
    s.type("x");
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), 13);
    s.press(key::right);
    EXPECT_EQ(s.char_at(12, 31), 0xC9);  // Nein now selected
    s.press(key::enter);
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), -1);
}

TEST(FrameExit, LeftFromTheFirstButtonWrapsToTheLast) {
    Scenario s;
    start_program(s);
    s.press(key::alt_x);
    s.press(key::left);
    EXPECT_EQ(s.char_at(12, 47), 0xC9) << s.dump();  // Abbrechen selected
    EXPECT_EQ(s.char_at(12, 17), 0xDA);
    s.press(key::right);
    EXPECT_EQ(s.char_at(12, 17), 0xC9);  // and back to Ja
    s.press(key::left);
    s.press(key::enter);                 // answers A: the program goes on
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), -1);
    EXPECT_FALSE(s.finished());
}

TEST(FrameExit, CancelFromTheItemKeepsItHighlighted) {
    Scenario s;
    start_program(s);
    // Up from item 1 wraps to item 10, the one that ends the program.
    s.press(key::up);
    s.press(key::enter);
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), 13);
    s.type("a");
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), -1);
    EXPECT_EQ(s.attr_at(item_row(10), 5), kHighlight) << s.dump();
}

TEST(FrameExit, YesEndsTheProgramAndErasesOnlyScratchFiles) {
    Scenario s;
    s.write_file("_TEMP.DBF", "x");
    s.write_file("KUNDEN.NTX", "keep");
    s.write_file("help.ntx", "keep");
    start_program(s);
    s.press(key::alt_x);
    s.type("j");
    EXPECT_EQ(s.wait_exit(), 0);
    // The files are looked at after wait_exit, when the program can no longer change them. The
    // index files stay, whether their names are in upper or lower case.
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "_TEMP.DBF"));
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "KUNDEN.NTX"));
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "help.ntx"));
    EXPECT_EQ(s.row_of("Karteo"), -1);
}

TEST(FrameExit, ClickOnAltXCellOfTheBarAsks) {
    Scenario s;
    s.set_mouse(true);
    start_program(s);
    s.press(key::down);  // the function-key bar replaces the notice
    // "ALT+X-Ende" covers columns 15 to 24, so column 17 hits it.
    s.click(24, 17);
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), 13) << s.dump();
    s.click(13, 35);  // the "Nein" button
    EXPECT_EQ(s.column_of(11, "Wollen Sie wirklich"), -1);
}
