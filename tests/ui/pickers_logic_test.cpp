// Geometry of the file chooser and the decisions of the list callbacks.
#include <gtest/gtest.h>

#include "ui/mouse_handlers_logic.h"
#include "runtime/console/keys.h"
#include "ui/pickers_logic.h"

using namespace karteo;

namespace {

// Row and column -1 lie outside the screen, so a key press can never hit a marker, a frame or a
// list row.
CallbackKey key(int k) { return CallbackKey{k, false, -1, -1}; }
// With `left` false the event stands for a click of the right button.
CallbackKey click(int r, int c, bool left = true) { return CallbackKey{xb::key::mouse, left, r, c}; }

TEST(ChooserGeometry, OpenTableChooser) {
    // The expected numbers follow from row 5, column 13 and 6: the box ends at row 5 + 6 = 11 and,
    // 16 columns wide, at column 28. The list fills the five rows between the frame lines, and the
    // markers sit on the left frame beside its last two rows.
    ChooserGeometry g{5, 13, 6};
    EXPECT_EQ(g.box_bottom(), 11);
    EXPECT_EQ(g.box_right(), 28);
    EXPECT_EQ(g.saved_bottom(), 12);  // the shadow
    EXPECT_EQ(g.saved_right(), 29);
    EXPECT_EQ(g.list_top(), 6);
    EXPECT_EQ(g.list_bottom(), 10);
    EXPECT_EQ(g.visible_rows(), 5);
    EXPECT_EQ(g.list_left(), 15);
    EXPECT_EQ(g.list_right(), 26);
    EXPECT_EQ(g.mask_row(), 11);
    EXPECT_EQ(g.mask_col(), 15);
    EXPECT_EQ(g.up_marker_row(), 9);
    EXPECT_EQ(g.down_marker_row(), 10);
    EXPECT_EQ(g.marker_col(), 13);
    EXPECT_EQ(g.preview_row(), 7);
    EXPECT_EQ(g.preview_col(), 28);
}

TEST(ItemAtRow, ScrolledListCountsFromTheCurrentItem) {
    // Item 9 highlighted on list row 4 of a list starting at screen row 6:
    // rows 6..10 show items 5..9; the third visible row is item 7.
    EXPECT_EQ(item_at_row(9, 4, 8, 6, 12), 7);
    // The list row counts from 0, so the top row shows item 9 - 4 = 5; a click on screen row 6
    // adds nothing to it.
    EXPECT_EQ(item_at_row(9, 4, 6, 6, 12), 5);
    // The top item is 2 - 1 = 1, and row 9 is three rows further down: item 4 of only 2, so the
    // answer is 0, which stands for no item.
    EXPECT_EQ(item_at_row(2, 1, 9, 6, 2), 0);  // below the last item
    EXPECT_EQ(item_at_row(2, 1, 5, 6, 2), 0);  // above the list
}

TEST(AchoiceCallback, KeysAndModes) {
    ChooserGeometry g{5, 13, 6};
    // Code 0 closes the list, 1 takes the highlighted item and 2 keeps the list going, with `keys`
    // to be handled next. Modes 1 and 2 come with key 0 because the list has run past an end; mode
    // 3 hands over a key or a click.
    struct { int mode; CallbackKey in; int code; std::vector<int> keys; } cases[] = {
        {1, key(0), 2, {xb::key::ctrl_pgdn}},   // Up on the first file: wrap to the last
        {2, key(0), 2, {xb::key::ctrl_pgup}},
        {3, key(xb::key::esc), 0, {}},
        {3, key(xb::key::enter), 1, {}},
        {3, key(xb::key::end), 2, {xb::key::ctrl_pgdn}},
        {3, key(xb::key::home), 2, {xb::key::ctrl_pgup}},
        {3, key('k'), 0, {}},           // a letter closes the chooser
        {3, click(9, 13), 2, {xb::key::up}},
        {3, click(10, 13), 2, {xb::key::down}},
        {3, click(5, 20), 2, {}},       // frame
        {3, click(8, 20, false), 2, {}},// right button
        {4, key(0), 2, {}},
    };
    for (const auto& c : cases) {
        CallbackAnswer a = achoice_answer(g, true, c.mode, 1, 0, 3, c.in);
        EXPECT_EQ(a.code, c.code) << "mode " << c.mode << " key " << c.in.key;
        EXPECT_EQ(a.keys, c.keys) << "mode " << c.mode << " key " << c.in.key;
        // The chooser may set neupos only when it closes; an answer of 1 or 2 must leave it alone.
        EXPECT_FALSE(a.set_neupos && c.code != 0);
    }
    // A preview is asked for in mode 0, and only if the second argument allows it.
    EXPECT_TRUE(achoice_answer(g, true, 0, 1, 0, 3, key(0)).preview);
    EXPECT_FALSE(achoice_answer(g, false, 0, 1, 0, 3, key(0)).preview);

    // Position (5, 13) is the corner of the frame. It closes the list with neupos 0, unlike (5,
    // 20) on the same frame line, which does nothing.
    CallbackAnswer closebox = achoice_answer(g, true, 3, 2, 1, 3, click(5, 13));
    EXPECT_EQ(closebox.code, 0);
    EXPECT_TRUE(closebox.set_neupos);
    EXPECT_EQ(closebox.neupos, 0);

    // The top item is 9 - 4 = 5 and row 8 is two below list row 6, hence item 7. A clicked item is
    // handed back through neupos with code 0, not with code 1 as Enter does.
    CallbackAnswer row3 = achoice_answer(g, true, 3, 9, 4, 12, click(8, 15));
    EXPECT_EQ(row3.code, 0);
    EXPECT_EQ(row3.neupos, 7);
    // Column 27 is outside the list columns 15..26.
    EXPECT_EQ(achoice_answer(g, true, 3, 9, 4, 12, click(8, 27)).code, 2);
    // A row below the last of 2 items does nothing.
    EXPECT_EQ(achoice_answer(g, true, 3, 1, 0, 2, click(9, 20)).code, 2);
}

TEST(FiltchoiceCallback, IgnoresUnknownKeysAndNonSelectableItems) {
    // Window close box (4, 10), markers at rows 9 and 10, list from row 5.
    const int m1 = 4, m2 = 10, m3 = 9;
    // An unknown letter keeps this list open, whereas the file chooser closes on one. The empty
    // flag list puts no item out of reach.
    EXPECT_EQ(filtchoice_answer(m1, m2, m3, 3, 1, 0, 5, {}, key('x')).code, 2);
    CallbackAnswer esc = filtchoice_answer(m1, m2, m3, 3, 1, 0, 5, {}, key(xb::key::esc));
    EXPECT_EQ(esc.code, 0);
    EXPECT_TRUE(esc.set_neupos);
    EXPECT_EQ(filtchoice_answer(m1, m2, m3, 3, 1, 0, 5, {}, click(9, 10)).keys, std::vector<int>{xb::key::up});
    EXPECT_EQ(filtchoice_answer(m1, m2, m3, 3, 1, 0, 5, {}, click(10, 10)).keys, std::vector<int>{xb::key::down});
    // The list starts at row 5 with item 1, so row 7 is item 1 + 2 = 3.
    CallbackAnswer pick = filtchoice_answer(m1, m2, m3, 3, 1, 0, 5, {}, click(7, 12));
    EXPECT_EQ(pick.code, 0);
    EXPECT_EQ(pick.neupos, 3);
    // The third flag belongs to item 3, the one picked above; the same click must now be ignored.
    std::vector<bool> flags{true, true, false, true, true};
    EXPECT_EQ(filtchoice_answer(m1, m2, m3, 3, 1, 0, 5, flags, click(7, 12)).code, 2);
    EXPECT_EQ(filtchoice_answer(m1, m2, m3, 3, 1, 0, 5, {}, click(7, 24)).code, 2);  // column 14 of the row
}

TEST(FiltchoiceCallback, AListWithNothingToChooseStillCloses) {
    const int m1 = 4, m2 = 10, m3 = 9;
    // Round brackets matter here: this makes five flags, all false, one for each item.
    const std::vector<bool> none(5, false);
    struct Case {
        CallbackKey in;
        int code;
    } cases[] = {
        {CallbackKey{}, 2},           // before the first key
        {key(xb::key::enter), 2},     // nothing to take
        {key('x'), 2},
        {click(7, 12), 2},            // an item that cannot be chosen
        {key(xb::key::esc), 0},
        {click(4, 10), 0},            // the close box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.key);
        CallbackAnswer a = filtchoice_answer(m1, m2, m3, 4, 1, 0, 5, none, c.in);
        EXPECT_EQ(a.code, c.code);
        // neupos is set exactly when the list closes and is 0 in all cases, so no item can be
        // taken by accident.
        EXPECT_EQ(a.set_neupos, c.code == 0);
        EXPECT_EQ(a.neupos, 0);
    }
}

TEST(ViewchoiceCallback, LettersCloseTheList) {
    EXPECT_EQ(viewchoice_answer(6, 17, 3, key('a')).code, 0);
    EXPECT_EQ(viewchoice_answer(6, 17, 1, key(0)).keys, std::vector<int>{xb::key::ctrl_pgdn});
    EXPECT_EQ(viewchoice_answer(6, 17, 2, key(0)).keys, std::vector<int>{xb::key::ctrl_pgup});
    EXPECT_EQ(viewchoice_answer(6, 17, 3, click(6, 17)).code, 0);
    // The markers are in the close box's column, 8 and 9 rows below it: 6 + 8 = 14 for up and 15
    // for down.
    EXPECT_EQ(viewchoice_answer(6, 17, 3, click(14, 17)).keys, std::vector<int>{xb::key::up});
    EXPECT_EQ(viewchoice_answer(6, 17, 3, click(15, 17)).keys, std::vector<int>{xb::key::down});
    EXPECT_EQ(viewchoice_answer(6, 17, 3, key(xb::key::enter)).code, 1);
}

TEST(MouseHandlers, ClicksBecomeKeys) {
    // The close box is at (5, 13) and the up marker at row 9 in the same column, with the down
    // marker one row below. The help spot is at column 40 of the close box's row.
    HotSpots h{5, 13, 9, 40};
    ClickInfo close_left{true, false, 5, 13}, close_right{false, true, 5, 13};
    ClickInfo right_elsewhere{false, true, 7, 20}, help{true, false, 5, 40};
    ClickInfo up{true, false, 9, 13}, down{true, false, 10, 13}, nowhere{true, false, 7, 20};
    EXPECT_EQ(mouseproz_keys(close_left, h, false), std::vector<int>{27});
    // A right click elsewhere gives 13 (Enter), so the close box has to be tested before the
    // button for this to give 27 (Esc).
    EXPECT_EQ(mouseproz_keys(close_right, h, false), std::vector<int>{27});
    EXPECT_EQ(mouseproz_keys(right_elsewhere, h, false), std::vector<int>{13});
    EXPECT_EQ(mouseproz_keys(help, h, true), std::vector<int>{xb::key::f1});
    // The help spot only answers when the third argument is true.
    EXPECT_TRUE(mouseproz_keys(help, h, false).empty());
    EXPECT_EQ(mousedbed_keys(close_left, h), (std::vector<int>{27, 27}));
    EXPECT_EQ(mousedbed_keys(up, h), std::vector<int>{5});
    EXPECT_EQ(mousedbed_keys(down, h), std::vector<int>{24});
    EXPECT_TRUE(mousedbed_keys(nowhere, h).empty());
    EXPECT_EQ(mousememo_keys(close_left, h), std::vector<int>{27});
    // Here the close box takes the left button only, unlike in mouseproz_keys.
    EXPECT_TRUE(mousememo_keys(close_right, h).empty());
}

}  // namespace
