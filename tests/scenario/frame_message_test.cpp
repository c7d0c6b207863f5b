// The message box: questions, notices with and without timeout, titles,
// the 255 255 empty line, mouse clicks on buttons and the close box.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "runtime/value/cp437.h"
#include "ui/message_box.h"

using namespace karteo;
using namespace karteo::test;
using namespace xb::literals;
namespace key = xb::key;

namespace {
// The box is built from globals that outlast a call, so they are cleared first; otherwise lines,
// title or buttons of an earlier message could appear again. The ^ marks the hotkey, and its
// letter is the answer of the button: "O" for this one.
void two_lines_ok(App& app) {
    clear_message(app);
    app.globals()._mtext[1] = "Erste Zeile";
    app.globals()._mtext[2] = "Zweite Zeile";
    app.globals()._mbutton[1] = " ^Ok ";
}
}  // namespace

TEST(FrameMessage, TwoLinesOneButtonAndAClickOnItsFrame) {
    // The answer is declared before the Scenario and so destroyed after it, because the dialog
    // writes it by reference.
    std::string answer;
    Scenario s;
    s.set_mouse(true);
    start_after_init(s, [&](App& app) {
        two_lines_ok(app);
        answer = meldung(app);
        // Waits so that the screen without the box can be checked; the Enter after the click ends
        // this wait.
        app.console().inkey(0);
    });
    // a = 5: box rows 9..15, lines at 10 and 11, button row 13.
    EXPECT_EQ(s.char_at(9, 32), 254) << s.dump();  // close box at (top, left)
    EXPECT_EQ(s.char_at(9, 33), 0xCD);             // ═
    EXPECT_EQ(s.char_at(15, 48), 0xBC);            // ╝
    EXPECT_EQ(s.attr_at(16, 49), 8);               // shadow
    EXPECT_EQ(s.row_of("Erste Zeile"), 10);
    EXPECT_EQ(s.row_of("Zweite Zeile"), 11);
    EXPECT_EQ(s.row_of("Ok"), 13);
    const int ok_col = s.column_of(13, "Ok");
    s.click(12, ok_col);  // upper frame line of the button
    EXPECT_EQ(s.row_of("Erste Zeile"), -1);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(answer, "O");
}

TEST(FrameMessage, ClickOnTheCloseBoxAnswersEsc) {
    std::string answer;
    Scenario s;
    s.set_mouse(true);
    start_after_init(s, [&](App& app) {
        two_lines_ok(app);
        answer = meldung(app);
    });
    const int top = 9;
    int left = -1;
    for (int c = 0; c < 80; ++c)
        if (s.char_at(top, c) == 254) left = c;
    // Without a close box left stays -1, and ASSERT stops the test before a click at column -1.
    ASSERT_GE(left, 0) << s.dump();
    s.click(top, left);
    s.wait_exit();
    EXPECT_EQ(answer, "ESC");
}

TEST(FrameMessage, EscAnswersEscAndLeaves255AsLastKey) {
    std::string answer;
    int last = 0;
    Scenario s;
    start_after_init(s, [&](App& app) {
        two_lines_ok(app);
        answer = meldung(app);
        last = app.console().last_key();
    });
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(answer, "ESC");
    // Esc is reported by the answer alone: last_key() gives 255, not the code of Esc.
    EXPECT_EQ(last, 255);
}

TEST(FrameMessage, NoticeWithTimeoutEndsAfterThreeSecondsOrAtAKey) {
    std::string answer = "?";
    double took = -1;
    Scenario s;
    // The three-second wait is held until release_timed_wait, so the notice can be seen on the
    // screen without racing the timeout.
    s.pause_timed_waits(true);
    start_after_init(s, [&](App& app) {
        clear_message(app);
        app.globals()._mtext[1] = "Bitte warten";
        double t0 = app.console().clock().now();
        answer = meldung(app, 3);
        took = app.console().clock().now() - t0;
        app.console().inkey(0);
    });
    EXPECT_EQ(s.row_of("Bitte warten"), 12) << s.dump();
    s.release_timed_wait();
    EXPECT_EQ(s.row_of("Bitte warten"), -1);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_NEAR(took, 3.0, 0.01);
    // After a timeout only the length of the answer, one character, is checked; after a key the
    // answer is that key, as the second scenario shows.
    EXPECT_EQ(answer.size(), 1u);

    Scenario k;
    k.pause_timed_waits(true);
    start_after_init(k, [&](App& app) {
        clear_message(app);
        app.globals()._mtext[1] = "Bitte warten";
        answer = meldung(app, 3);
    });
    k.type("k");
    k.wait_exit();
    EXPECT_EQ(answer, "k");
}

TEST(FrameMessage, NoticeWithTimeoutZeroStaysUntilRestored) {
    Scenario s;
    start_after_init(s, [&](App& app) {
        clear_message(app);
        app.globals()._mtext[1] = "Die Datensätze werden gerade gefiltert..."_cp;
        // w receives what meldung saved from under the box, and rest_scree puts it back. With a
        // timeout of 0 meldung returns "" at once, so the caller has to remove the notice itself.
        WinData w;
        EXPECT_EQ(meldung(app, 0, &w), "");
        app.console().inkey(0);  // the work goes on; the notice stays
        rest_scree(app, w);
        app.console().inkey(0);
    });
    EXPECT_EQ(s.row_of("Die Datensätze werden gerade gefiltert..."), 12);
    s.press(key::enter);
    EXPECT_EQ(s.row_of("Die Datensätze werden gerade gefiltert..."), -1);
    EXPECT_EQ(s.char_at(12, 40), 0xB2);  // the pattern beneath is back
    EXPECT_EQ(s.attr_at(12, 40), 3);
    s.press(key::enter);
    s.wait_exit();
}

TEST(FrameMessage, TitleAndEmptyBodyLine) {
    Scenario s;
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        clear_message(app);
        g._mtext[1] = "oben";
        // Two characters 255 give an empty line that still counts: "unten" moves to row 12 and row
        // 11 stays blank.
        g._mtext[2] = std::string(2, static_cast<char>(255));
        g._mtext[3] = "unten";
        g._mtext[6] = " Titel ";
        g._mbutton[1] = " ^Ja ";
        g._mbutton[2] = " ^Nein ";
        meldung(app);
    });
    // n = 3 lines, a = 6: top = 9; the title in the top frame line.
    EXPECT_EQ(s.row_of("oben"), 10);
    EXPECT_EQ(s.row_of("unten"), 12);
    // The title has 7 characters with its blanks, and (80 - 7) / 2 rounded down is 36.
    EXPECT_EQ(s.column_of(9, " Titel "), 36) << s.dump();
    s.type("n");
    s.wait_exit();
}

TEST(FrameMessage, SeventhArgumentSelectsTheStartButton) {
    std::string answer;
    Scenario s;
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        clear_message(app);
        g._mtext[1] = "Weiter?";
        g._mbutton[1] = " ^Ja ";
        g._mbutton[2] = " ^Nein ";
        // Not counting app, the 2 is the seventh argument: button 2 starts selected, and Enter
        // alone answers "N".
        answer = meldung(app, g._mtext, g._mbutton, g._rtyp[1], g._fmess1, 3, nullptr, 2);
    });
    const int nein = s.column_of(13, "Nein");
    ASSERT_GE(nein, 0) << s.dump();
    // The caption " ^Nein " starts one cell before the word, its frame two more.
    EXPECT_EQ(s.char_at(12, nein - 3), 0xC9) << s.dump();  // double frame on Nein
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(answer, "N");
}
