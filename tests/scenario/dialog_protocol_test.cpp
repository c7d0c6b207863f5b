// The dialog protocol (ui/dialog.h): what ask, notice and show_notice show
// and what they answer.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "runtime/value/cp437.h"
#include "ui/dialog.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
using namespace xb::literals;

namespace {

// Each case answers the same question by another route: the letter itself, the second button by
// arrow and Enter, the first button by Enter alone, and Esc. A typed 'n' comes back as the capital
// "N".
TEST(DialogProtocol, AskShowsLinesTitleAndButtonsAndAnswersTheLetter) {
    const struct {
        std::vector<int> keys;
        const char* letter;
        bool cancelled;
    } cases[] = {
        {{'n'}, "N", false},
        {{key::right, key::enter}, "N", false},
        {{key::enter}, "J", false},
        {{key::esc}, "ESC", true},
    };
    for (const auto& c : cases) {
        // Declared before the Scenario and so destroyed after it, because the callback writes to
        // it by reference.
        Answer answer;
        std::string earlier_left;
        Scenario s;
        start_after_init(s, [&](App& app) {
            // Leaves an old text in a line that this two-line question does not use. It must not
            // show up in the box.
            app.globals()._mtext[3] = "Rest einer alten Frage";
            DialogOptions options;
            options.title = "Titel";
            answer = ask(app, {"Erste Zeile", "Zweite Zeile"}, {" ^Ja ", " ^Nein "}, options);
        });
        s.wait_until_waiting();
        EXPECT_GE(s.row_of("Erste Zeile"), 0) << s.dump();
        EXPECT_EQ(s.row_of("Zweite Zeile"), s.row_of("Erste Zeile") + 1) << s.dump();
        EXPECT_GE(s.row_of("Titel"), 0) << s.dump();
        EXPECT_GE(s.row_of("Nein"), 0) << s.dump();
        EXPECT_EQ(s.row_of("Rest einer alten Frage"), -1) << s.dump();
        for (int k : c.keys) s.press(k);
        // The answer is set only when ask returns, so it may be read only after the program has
        // ended.
        s.wait_exit();
        EXPECT_EQ(answer.letter, c.letter) << c.letter;
        EXPECT_EQ(answer.cancelled(), c.cancelled) << c.letter;
        // For Esc this asks for 'E', the first letter of "ESC". A cancelled answer must not match
        // even that.
        EXPECT_EQ(answer.is(c.letter[0]), !c.cancelled) << c.letter;
    }
}

TEST(DialogProtocol, NoticeWaitsForOkAndShowNoticeStaysUntilRemoved) {
    bool after_notice = false;
    std::string below;
    Scenario s;
    start_after_init(s, [&](App& app) {
        notice(app, {"Die Tabelle ist nun geschlossen!"});
        // Reached only once notice has returned, so the flag tells whether the box is still
        // waiting for Ok.
        after_notice = true;
        // show_notice returns at once and leaves its text standing. The window data it hands back
        // is what rest_scree needs to remove the box, and the two key waits hold the screen before
        // and after that.
        WinData w = show_notice(app, {"Die Suche läuft gerade ..."_cp});
        app.console().inkey(0);
        rest_scree(app, w);
        app.console().inkey(0);
    });
    s.wait_until_waiting();
    EXPECT_GE(s.row_of("Die Tabelle ist nun geschlossen!"), 0) << s.dump();
    EXPECT_GE(s.row_of("Ok"), 0) << s.dump();
    EXPECT_FALSE(after_notice);
    s.press(key::enter);
    s.wait_until_waiting();
    EXPECT_TRUE(after_notice);
    EXPECT_EQ(s.row_of("Die Tabelle ist nun geschlossen!"), -1) << s.dump();
    EXPECT_GE(s.row_of("Die Suche läuft gerade ..."), 0) << s.dump();
    s.press(key::enter);
    s.wait_until_waiting();
    EXPECT_EQ(s.row_of("Die Suche läuft gerade ..."), -1) << s.dump();
    s.press(key::enter);
    s.wait_exit();
}

}  // namespace
