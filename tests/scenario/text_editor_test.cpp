// The text editor: sizes, the position display, F2, saving with tabs as
// blanks, and a file named over an existing one.
#include <gtest/gtest.h>

#include "browse/memo_editor.h"
#include "frame_support.h"
#include "output/text_editor.h"
#include "output/text_editor_rules.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// Searches all tones recorded so far, so a match says that the tone sounded, not when.
bool has_tone(const Scenario& s, double f, double d) {
    for (const auto& t : s.tones())
        if (t.frequency == f && t.duration == d) return true;
    return false;
}

TEST(TextEditorRules, PagesOfSixtyEightLines) {
    const struct {
        int line, page, in_page;
    } cases[] = {{1, 1, 1}, {68, 1, 68}, {69, 2, 1}, {136, 2, 68}, {137, 3, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(editor_page(c.line), c.page) << c.line;
        EXPECT_EQ(editor_page_line(c.line), c.in_page) << c.line;
    }
}

TEST(TextEditorRules, SizesMasksAndTabs) {
    // The size is in bytes, the free memory in KB. 15000 bytes is the largest size accepted,
    // however much memory is free.
    EXPECT_FALSE(text_too_large(15000, 600));
    EXPECT_TRUE(text_too_large(15001, 600));
    EXPECT_TRUE(text_too_large(0, 1));      // 1 KB free: not even an empty file
    // 3000 + 1024 = 4024 bytes exceeds 3 KB (3072) but stays below 5 KB (5120). Reaching the limit
    // exactly already refuses, as the empty file with 1 KB shows.
    EXPECT_TRUE(text_too_large(3000, 3));   // size + 1 KB reaches the free memory
    EXPECT_FALSE(text_too_large(3000, 5));
    EXPECT_TRUE(is_table_mask("*.DBF"));
    // Case and trailing blanks do not matter in the extension.
    EXPECT_TRUE(is_table_mask("KUNDEN.dbf  "));
    EXPECT_FALSE(is_table_mask("*.TXT"));
    EXPECT_FALSE(is_table_mask("DB"));
    // A tab becomes five blanks wherever it stands, without aligning to a tab stop; two tabs give
    // ten.
    EXPECT_EQ(tabs_to_blanks("a\tb\t\tc"), "a     b          c");
}

// Runs the editor on file (as the chooser would hand it over).
void edit(Scenario& s, const std::string& file, bool replace, bool& result) {
    // The editor is still running when this function returns, so file and replace are copied.
    // result stays a reference: the caller's variable must live until wait_exit and is meaningful
    // only after it.
    start_after_init(s, [&, file, replace](App& app) {
        result = _textedito(app, app.globals()._fnwin, 8, 4, 20, 75, 8, 50, file, replace);
    });
}

TEST(TextEditor, TitleShowsPageLineAndColumn) {
    Scenario s;
    std::string text;
    // The last line gets no line break, so the text has exactly 137 lines and the cursor can end
    // on the last one.
    for (int i = 1; i <= 137; ++i) text += "Zeile " + std::to_string(i) + (i < 137 ? "\r\n" : "");
    s.write_file("LANG.TXT", text);
    bool result = false;
    edit(s, "LANG.TXT", false, result);
    EXPECT_EQ(s.column_of(8, "LANG.TXT"), 7) << s.dump();
    EXPECT_EQ(s.column_of(8, "Se.:1"), 45) << s.dump();
    EXPECT_EQ(s.column_of(8, "Ze.:1"), 53);
    EXPECT_EQ(s.column_of(8, "Sp.:1"), 61);
    EXPECT_EQ(s.column_of(8, "Ins"), 70);
    EXPECT_EQ(s.column_of(19, "[∙∙∙∙■∙∙∙∙1"), 5);
    for (int i = 1; i < 68; ++i) s.press(key::down);
    EXPECT_EQ(s.column_of(8, "Se.:1"), 45) << s.dump();
    EXPECT_EQ(s.column_of(8, "Ze.:68"), 53);
    s.press(key::down);
    EXPECT_EQ(s.column_of(8, "Se.:2"), 45) << s.dump();
    EXPECT_EQ(s.column_of(8, "Ze.:1"), 53);
    for (int i = 69; i < 137; ++i) s.press(key::down);
    EXPECT_EQ(s.column_of(8, "Se.:3"), 45) << s.dump();
    EXPECT_EQ(s.column_of(8, "Ze.:1"), 53);
    s.press(key::end);
    EXPECT_EQ(s.column_of(8, "Sp.:10"), 61) << s.dump();  // after "Zeile 137"
    s.press(key::f2);  // leaves at once, nothing saved, no question
    s.wait_exit();
    // The result is true although nothing was saved: it tells that the text could be edited, not
    // that it was written. Leaving with "n" gives true as well.
    EXPECT_TRUE(result);
    EXPECT_EQ(s.read_file("LANG.TXT"), text);
}

TEST(TextEditor, FifteenThousandBytesOpenOneMoreDoesNot) {
    for (std::size_t size : {std::size_t{15000}, std::size_t{15001}}) {
        Scenario s;
        s.write_file("GROSS.TXT", std::string(size, 'x'));
        bool result = true;
        edit(s, "GROSS.TXT", false, result);
        if (size == 15000) {
            EXPECT_NE(s.row_of("GROSS.TXT"), -1) << s.dump();
            // Esc asks before leaving, and "n" leaves without saving.
            s.press(key::esc);
            s.type("n");
            s.wait_exit();
            EXPECT_TRUE(result);
        } else {
            EXPECT_NE(s.row_of("Die angegebene Textdatei ist für eine Bearbeitung zu groß!"), -1) << s.dump();
            EXPECT_NE(s.row_of("Nicht genügend freier RAM-Speicher mehr vorhanden!"), -1);
            s.press(key::enter);
            s.wait_exit();
            EXPECT_FALSE(result);
            EXPECT_TRUE(has_tone(s, 800, 1));
        }
        // Neither the unsaved session nor the refusal may change the file.
        EXPECT_EQ(s.read_file("GROSS.TXT").size(), size);
    }
}

TEST(TextEditor, SavedWithTabsAsBlanksAndNotSavedStaysAsItWas) {
    for (char answer : {'s', 'n'}) {
        Scenario s;
        s.write_file("TAB.TXT", "a\tb");
        bool result = false;
        edit(s, "TAB.TXT", false, result);
        s.press(key::esc);
        EXPECT_NE(s.row_of("Wollen Sie wirklich aus dem aktuellen Texteditor aussteigen?"), -1) << s.dump();
        s.type(std::string(1, answer));
        if (answer == 's') {
            // Only saving shows a message that waits for Enter; after "n" the editor is gone at
            // once.
            EXPECT_NE(s.row_of("Abspeichern des Textes erfolgreich beendet!"), -1) << s.dump();
            s.press(key::enter);
        }
        s.wait_exit();
        EXPECT_TRUE(result);
        // The tab is replaced in the file only by saving.
        EXPECT_EQ(s.read_file("TAB.TXT"), answer == 's' ? "a     b" : "a\tb") << answer;
    }
}

// " Überschreiben" of the name dialog: the editor starts empty, and the old
// file is replaced only by saving.
TEST(TextEditor, OverwriteReplacesTheFileOnlyWhenSaved) {
    for (bool save : {false, true}) {
        Scenario s;
        s.write_file("TEXT.TXT", "alter Text");
        start_after_init(s, [](App& app) {
            MenuContext menu;
            proz5_1(app, menu);
        });
        EXPECT_NE(s.row_of("Textdatei erstellen"), -1) << s.dump();
        // The sub-menu's first item opens the name dialog, which already proposes TEXT.TXT. Since
        // that file exists, the next Enter leads to the overwrite question.
        s.press(key::enter);
        EXPECT_NE(s.row_of("Dateiname:  TEXT.TXT"), -1) << s.dump();
        s.press(key::enter);
        EXPECT_NE(s.row_of("Die angegebene Datei existiert schon!"), -1) << s.dump();
        s.type("b");
        EXPECT_EQ(s.read_file("TEXT.TXT"), "alter Text");  // nothing erased yet
        EXPECT_EQ(s.row_of("alter Text"), -1) << s.dump();  // the editor starts empty
        s.type("neu");
        s.press(key::esc);
        s.type(save ? "s" : "n");
        // Enter answers the message that follows saving. Without a save there is no message, and
        // the key would choose an item of the sub-menu instead.
        if (save) s.press(key::enter);
        s.press(key::esc);  // the sub-menu
        s.wait_exit();
        EXPECT_EQ(s.read_file("TEXT.TXT"), save ? "neu" : "alter Text") << save;
    }
}

TEST(TextEditor, NameWithoutDotAndTableMaskAreRefused) {
    Scenario s;
    start_after_init(s, [](App& app) {
        MenuContext menu;
        proz5_1(app, menu);
    });
    s.press(key::enter);
    // Holds the refusal on screen for the check; it would otherwise disappear by itself.
    s.pause_timed_waits(true);
    s.press(key::ctrl_y);
    s.type("TEXT");
    s.press(key::enter);
    EXPECT_NE(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << s.dump();
    s.release_timed_wait();
    s.pause_timed_waits(false);
    // A refused name keeps the dialog open, so Esc is needed to leave it.
    s.press(key::esc);  // back to the sub-menu
    s.press(key::down);
    s.press(key::enter);
    EXPECT_NE(s.row_of("Dateimaske:  *.TXT"), -1) << s.dump();
    s.press(key::ctrl_y);
    s.type("*.DBF");
    s.press(key::enter);
    // A table mask is handled differently from a bad name: a warning tone sounds and the sub-menu
    // returns without an Esc.
    EXPECT_TRUE(has_tone(s, 800, 2));
    EXPECT_NE(s.row_of("Textdatei erstellen"), -1) << s.dump();  // the sub-menu again
    s.press(key::esc);
    s.wait_exit();
}

}  // namespace
