/*
 * Keeps the numbering of the picker's fields and decides what a key or click does, without
 * touching the screen. In OrderState, fields, rows and nrfeld run in parallel, and the numbers go
 * from 1 to spaltnr without gaps: make_order_state sets this up, toggle_field keeps it and
 * chosen_fields reads the order from it. rangachoi_answer returns code 2 to stay in the list, with
 * keys to feed it if needed, or 0 to leave it.
 */
#include "output/field_order_rules.h"

#include <algorithm>

#include "runtime/value/text.h"

namespace karteo {

namespace {

constexpr int k_esc = 27, k_enter = 13, k_mouse = 255, k_alt_w = 273;
constexpr int k_home = 1, k_end = 6, k_up = 5, k_down = 24, k_ctrl_pgdn = 30, k_ctrl_pgup = 31;

std::string left_in(const std::string& s, std::size_t width) {
    std::string out = s.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// Three characters wide for any number, which the replace(0, 3, ...) calls rely on: 7 gives " 7 ",
// 12 gives "12 " and 107 shows as " 7 ".
std::string mark(int number) {
    if (number <= 0) return " 0 ";
    std::string n = std::to_string(number % 100);
    return std::string(2 - n.size(), ' ') + n + " ";
}

void rewrite_marks(OrderState& s) {
    for (std::size_t i = 0; i < s.rows.size(); ++i) s.rows[i].replace(0, 3, mark(s.nrfeld[i]));
}

bool at(const OrderInput& in, int row, int col) { return in.click_row == row && in.click_col == col; }

}  // namespace

std::string field_row(const OrderField& f, int name_width, int number) {
    return mark(number) + left_in(xb::upper(f.name), static_cast<std::size_t>(name_width)) + "  " +
           std::string(1, f.type) + "  " + left_in(std::to_string(f.length), 3) + "  " +
           left_in(std::to_string(f.decimals), 3);
}

OrderState make_order_state(const std::vector<OrderField>& table_fields, int name_width) {
    OrderState s;
    s.name_width = name_width;
    for (const OrderField& f : table_fields) {
        // Fields of other types are left out, so a position in the state need not be the position
        // in table_fields.
        if (f.type != 'C' && f.type != 'N' && f.type != 'D' && f.type != 'L') continue;
        s.fields.push_back(f);
        s.rows.push_back(field_row(f, name_width, 0));
        s.nrfeld.push_back(0);
    }
    return s;
}

void toggle_field(OrderState& s, int e) {
    if (e < 1 || e > static_cast<int>(s.rows.size())) return;
    int& nr = s.nrfeld[static_cast<std::size_t>(e - 1)];
    if (nr == 0) {
        nr = ++s.spaltnr;
        s.rows[static_cast<std::size_t>(e - 1)].replace(0, 3, mark(nr));
        return;
    }
    // Taking a number back closes the gap: with numbers 2, 1, 3, toggling the second row (k = 1)
    // leaves 1, 0, 2. k is a copy because nr refers into the list and is set to 0.
    const int k = nr;
    nr = 0;
    --s.spaltnr;
    for (int& n : s.nrfeld)
        if (n > k) --n;
    rewrite_marks(s);
}

// Returns positions in s.fields, counted from 0, in output order: numbers 2, 0, 1 give 2, 0.
std::vector<int> chosen_fields(const OrderState& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.nrfeld.size(); ++i)
        if (s.nrfeld[i] > 0) out.push_back(static_cast<int>(i));
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        return s.nrfeld[static_cast<std::size_t>(a)] < s.nrfeld[static_cast<std::size_t>(b)];
    });
    return out;
}

OrderAnswer rangachoi_answer(OrderState& s, int mpos1, int mpos2, int mpos3, int mode, int element,
                             int row, const OrderInput& in) {
    if (mode == 0) return {2, {}};
    // Shared by Enter and the right click. Code 0 closes the list, and neupos with escapekey tells
    // order_picker to open it again at the new position.
    auto chosen = [&](int e) {
        toggle_field(s, e);
        s.neupos = e;
        s.firstpkt = e + 1;
        s.aktpkt = std::min(e, 7);
        s.escapekey = true;
        return OrderAnswer{0, {}};
    };
    switch (in.key) {
        case k_esc: s.escapekey = false; return {0, {}};
        case k_alt_w: s.escapekey = true; return {0, {}};
        case k_end: return {2, {k_ctrl_pgdn}};
        case k_home: return {2, {k_ctrl_pgup}};
        case k_enter: return chosen(element);
        case k_mouse: break;
        default: return {2, {}};
    }
    if (!in.left_button && !in.right_button) return {2, {}};
    if (in.left_button) {
        if (at(in, mpos1, mpos2)) {
            s.escapekey = false;
            return {0, {}};
        }
        if (at(in, mpos3, mpos2)) return {2, {k_up}};
        if (at(in, mpos3 + 1, mpos2)) return {2, {k_down}};
    }
    if (in.right_button && in.click_row >= mpos1 + 1 && in.click_row <= mpos3 + 1 &&
        in.click_col >= mpos2 + 1 && in.click_col <= mpos2 + 13) {
        // Counts from the current element to the clicked row: with element 5 in row 2, mpos1 8 and
        // a click in row 10, the clicked list row is 1 and e is 5 - (2 - 1) = 4.
        const int e = element - (row - (in.click_row - mpos1 - 1));
        // A click below the last row names no field.
        if (e >= 1 && e <= static_cast<int>(s.rows.size())) return chosen(e);
    }
    return {2, {}};
}

bool order_cancelled(const OrderState& s, int result) {
    // Alt-W with no field numbered counts as a cancel, just as Esc does, so a caller that goes on
    // has at least one field.
    return (s.escapekey && s.spaltnr == 0) || (result == 0 && !s.escapekey);
}

}  // namespace karteo
