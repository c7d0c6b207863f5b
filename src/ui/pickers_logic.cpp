/*
 * Turns a list callback's mode, key and click into an answer, without touching the screen or any
 * global. Keys are judged first, then the mouse button, and the click's place last. The file
 * chooser and the structure view share list_step for the first two; filtchoice_answer has its own
 * switches because it ignores unknown keys, where the others close the list, and because it
 * handles mode 4. The small helpers build the answers and leave the other fields at their
 * defaults.
 */
#include "ui/pickers_logic.h"
#include "runtime/console/keys.h"
#include "runtime/value/text.h"

#include <optional>


namespace karteo {
namespace {

// The code stays achoice_continue, so the list keeps running and reads the queued keys next.
CallbackAnswer keys(std::vector<int> k) {
    CallbackAnswer a;
    a.keys = std::move(k);
    return a;
}

CallbackAnswer code(int c) {
    CallbackAnswer a;
    a.code = c;
    return a;
}

// The list ends with result 0, and n tells the caller what was meant: an item number, or 0 for a
// cancel, which also wipes any earlier value.
CallbackAnswer clicked(int n) {
    CallbackAnswer a;
    a.code = achoice_abort;
    a.set_neupos = true;
    a.neupos = n;
    return a;
}

bool at(const CallbackKey& in, int r, int c) { return in.click_row == r && in.click_col == c; }

// What the file chooser and the structure view answer alike: at the list's
// ends (modes 1 and 2) the wrap keys, for a key (mode 3) Esc, End, Home and
// Enter, any other key closes the list; nothing for a left click, whose
// place the caller looks at.
std::optional<CallbackAnswer> list_step(int mode, const CallbackKey& in) {
    switch (mode) {
        case 1: return keys({xb::key::ctrl_pgdn});
        case 2: return keys({xb::key::ctrl_pgup});
        case 3: break;
        default: return code(achoice_continue);
    }
    switch (in.key) {
        case xb::key::esc: return code(achoice_abort);
        case xb::key::end: return keys({xb::key::ctrl_pgdn});
        case xb::key::home: return keys({xb::key::ctrl_pgup});
        case xb::key::enter: return code(achoice_select);
        case xb::key::mouse: break;
        default: return code(achoice_abort);
    }
    // Another mouse button neither chooses nor closes. An empty result therefore means a left
    // click, and the callers can go straight to testing its place.
    if (!in.left_button) return code(achoice_continue);
    return std::nullopt;
}

}  // namespace

int item_at_row(int item, int row, int click_row, int first_row, int count) {
    if (click_row < first_row) return 0;
    // With item 7 at list row 2 and the list starting at screen row 5, item 5 is the topmost one,
    // and a click on row 8 gives 7 - 2 + 3 = 8. If count is 7, that row is blank and the result is
    // 0.
    int n = item - row + (click_row - first_row);
    return (n >= 1 && n <= count) ? n : 0;
}

bool is_dbf_mask(const std::string& mask) { return xb::upper(mask) == "*.DBF"; }

CallbackAnswer achoice_answer(const ChooserGeometry& g, bool dbf_list, int mode, int item, int row,
                              int count, const CallbackKey& in) {
    // Mode 0 has to be caught before list_step, which would answer it with a plain continue and no
    // preview.
    if (mode == 0) {
        CallbackAnswer a;
        a.preview = dbf_list;
        return a;
    }
    if (auto a = list_step(mode, in)) return *a;
    if (at(in, g.close_row(), g.close_col())) return clicked(0);
    if (at(in, g.up_marker_row(), g.marker_col())) return keys({xb::key::up});
    if (at(in, g.down_marker_row(), g.marker_col())) return keys({xb::key::down});
    // The rectangle leaves out the border columns, so the marker and close box cells tested above
    // can never count as items.
    if (in.click_row >= g.list_top() && in.click_row <= g.list_bottom() &&
        in.click_col >= g.list_left() && in.click_col <= g.list_right()) {
        int n = item_at_row(item, row, in.click_row, g.list_top(), count);
        if (n > 0) return clicked(n);
    }
    return code(achoice_continue);
}

CallbackAnswer filtchoice_answer(int mpos1, int mpos2, int mpos3, int mode, int item, int row,
                                 int count, const std::vector<bool>& selectable,
                                 const CallbackKey& in) {
    switch (mode) {
        case 1: return keys({xb::key::ctrl_pgdn});
        case 2: return keys({xb::key::ctrl_pgup});
        case 3: break;
        case 4:
            // Nothing to choose: without a way out the list would hold the
            // user for good.
            if (in.key == xb::key::esc || (in.key == xb::key::mouse && in.left_button && at(in, mpos1, mpos2)))
                return clicked(0);
            return code(achoice_continue);
        default: return code(achoice_continue);
    }
    switch (in.key) {
        // Unlike a plain abort this also resets neupos, which pick_list reads when the list
        // returns 0.
        case xb::key::esc: return clicked(0);
        case xb::key::end: return keys({xb::key::ctrl_pgdn});
        case xb::key::home: return keys({xb::key::ctrl_pgup});
        case xb::key::enter: return code(achoice_select);
        case xb::key::mouse: break;
        default: return code(achoice_continue);  // field pickers ignore other keys
    }
    if (!in.left_button) return code(achoice_continue);
    if (at(in, mpos1, mpos2)) return clicked(0);
    if (at(in, mpos3, mpos2)) return keys({xb::key::up});
    if (at(in, mpos3 + 1, mpos2)) return keys({xb::key::down});
    // The list's last row is level with the scroll-down marker. With mpos1 = 5 and mpos3 = 12,
    // clicks on rows 6 to 13 count, in the 13 columns right of the border.
    if (in.click_row >= mpos1 + 1 && in.click_row <= mpos3 + 1 && in.click_col >= mpos2 + 1 &&
        in.click_col <= mpos2 + 13) {
        int n = item_at_row(item, row, in.click_row, mpos1 + 1, count);
        // An item beyond the end of the flags counts as not selectable: with three flags, a click
        // on item 4 is ignored and the list goes on.
        bool allowed = n > 0 && (selectable.empty() ||
                                 (static_cast<std::size_t>(n) <= selectable.size() &&
                                  selectable[static_cast<std::size_t>(n - 1)]));
        if (allowed) return clicked(n);
    }
    return code(achoice_continue);
}

// Clicks on items are not evaluated here: apart from the close box and the two markers in column
// s, a left click just lets the list continue.
CallbackAnswer viewchoice_answer(int z, int s, int mode, const CallbackKey& in) {
    if (auto a = list_step(mode, in)) return *a;
    if (at(in, z, s)) return code(achoice_abort);
    if (at(in, z + 8, s)) return keys({xb::key::up});
    if (at(in, z + 9, s)) return keys({xb::key::down});
    return code(achoice_continue);
}

}  // namespace karteo
