/*
 * Maps a click position to key codes by comparing it with the hot spots; an empty list means the
 * click has no effect.
 */
#include "ui/mouse_handlers_logic.h"

namespace karteo {
namespace {
constexpr int k_esc = 27, k_enter = 13, k_f1 = 28, k_up = 5, k_down = 24;

bool on_close(const ClickInfo& c, const HotSpots& h) {
    // Without the first test, a click row of -1 could match a close box that is unset.
    return h.close_row >= 0 && c.row == h.close_row && c.col == h.close_col;
}
}  // namespace

std::vector<int> mouseproz_keys(const ClickInfo& c, const HotSpots& h, bool f1da) {
    // Tested before the plain right button, so a right click on the close box gives Esc, not
    // Enter.
    if ((c.left_down || c.right_pressed) && on_close(c, h)) return {k_esc};
    if (c.right_pressed) return {k_enter};
    if (c.left_down && f1da && h.help_col >= 0 && c.row == h.close_row && c.col == h.help_col)
        return {k_f1};
    return {};
}

std::vector<int> mousedbed_keys(const ClickInfo& c, const HotSpots& h) {
    if ((c.left_down || c.right_pressed) && on_close(c, h)) return {k_esc, k_esc};
    if (c.right_pressed) return {k_enter};
    // The markers share the close box's column: with marker_row 5, row 5 gives Up and row 6 gives
    // Down.
    if (c.left_down && h.marker_row >= 0 && c.col == h.close_col) {
        if (c.row == h.marker_row) return {k_up};
        if (c.row == h.marker_row + 1) return {k_down};
    }
    return {};
}

std::vector<int> mousememo_keys(const ClickInfo& c, const HotSpots& h) {
    if (c.left_down && on_close(c, h)) return {k_esc};
    return {};
}

}  // namespace karteo
