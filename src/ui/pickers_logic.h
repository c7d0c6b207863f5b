// Picker logic: geometry of the file chooser and the decisions of the list
// callbacks _ACHOICE, _FILTCHOIC and _VIEWCHOIC, free of screen access.
//
// The list widget (ACHOICE) calls a callback with a mode, the current item
// and its row in the list; the callback answers with a return code, keys to
// put into the type-ahead and possibly a clicked item (_NEUPOS). These
// functions compute that answer from the mode, the last key and, for the
// mouse key, the click; the interactive callbacks (pickers.h) apply it.
// Everything here is pure.
#pragma once

#include <string>
#include <vector>

namespace karteo {

// ACHOICE return codes of a callback.
inline constexpr int achoice_abort = 0;   // end, result 0
inline constexpr int achoice_select = 1;  // end, result = current item
inline constexpr int achoice_continue = 2;

// The chooser DIRSMALL(mask, top, left, height, ...) on screen.
struct ChooserGeometry {
    int top = 0, left = 0, height = 0;

    // Box (without shadow) and the saved rectangle (box plus shadow).
    int box_bottom() const { return top + height; }
    int box_right() const { return left + 15; }
    int saved_bottom() const { return top + height + 1; }
    int saved_right() const { return left + 16; }
    // List rectangle handed to ACHOICE.
    int list_top() const { return top + 1; }
    int list_left() const { return left + 2; }
    int list_bottom() const { return top + height - 1; }
    int list_right() const { return left + 13; }
    int visible_rows() const { return height - 1; }
    // Close box and scroll markers, all in the left border.
    int close_row() const { return top; }
    int close_col() const { return left; }
    int up_marker_row() const { return top + height - 2; }
    int down_marker_row() const { return top + height - 1; }
    int marker_col() const { return left; }
    // Mask text "[mask]" on the bottom frame line.
    int mask_row() const { return top + height; }
    int mask_col() const { return left + 2; }
    // Structure preview of "*.DBF" lists and its saved rectangle.
    int preview_row() const { return top + 2; }
    int preview_col() const { return left + 15; }
    int preview_saved_bottom() const { return 24; }
    int preview_saved_right() const { return left + 42; }
};

// The item a click on screen row `click_row` hits, for a list whose first
// row is `first_row` and whose current item `item` stands at list row
// `row` (from 0): item - row + (click_row - first_row). 0 when that row
// shows no item (below the last of `count`, or above the list).
int item_at_row(int item, int row, int click_row, int first_row, int count);

// The last input a callback sees in mode 3.
struct CallbackKey {
    int key = 0;              // LASTKEY()
    bool left_button = false; // MEVENTBUT(1) for the mouse key
    int click_row = -1, click_col = -1;
};

// What a callback decided.
struct CallbackAnswer {
    int code = achoice_continue;
    std::vector<int> keys;  // put into the type-ahead (replacing it)
    bool set_neupos = false;
    int neupos = 0;
    bool preview = false;   // _ACHOICE mode 0 on a "*.DBF" list
    bool operator==(const CallbackAnswer&) const = default;
};

// _ACHOICE (the file chooser's callback). count: items in the list;
// dbf_list: the mask is "*.DBF" (any case).
CallbackAnswer achoice_answer(const ChooserGeometry& g, bool dbf_list, int mode, int item, int row,
                              int count, const CallbackKey& in);

// _FILTCHOIC: mpos1/mpos2 the close box, mpos3 the scroll-up marker row;
// selectable: the caller's flags (empty = all selectable), 1-based items.
// In mode 4 (no item can be chosen, e.g. a field list of memo fields only)
// Esc and a click on the close box still leave the list, with in the key
// read since the list opened (key 0 before the first).
CallbackAnswer filtchoice_answer(int mpos1, int mpos2, int mpos3, int mode, int item, int row,
                                 int count, const std::vector<bool>& selectable,
                                 const CallbackKey& in);

// _VIEWCHOIC: the structure list of STRUVIEW at (z, s).
CallbackAnswer viewchoice_answer(int z, int s, int mode, const CallbackKey& in);

// True when the mask is "*.DBF" in any case.
bool is_dbf_mask(const std::string& mask);

}  // namespace karteo
