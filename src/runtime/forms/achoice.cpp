/*
 * Runs a modal list on the console: a loop draws the window, waits for a key and either moves the
 * highlight, asks the user function or ends with an item number, 0 meaning no choice. Picker holds
 * the position and does all the moving and drawing, while achoice() decides what a key means and
 * when to call back. Items count from 0 inside Picker and from 1 outside it. User functions and
 * key handlers may change the caller's lists during the loop, so Picker refers to them without
 * copying and corrects its position at each draw.
 */
#include "runtime/forms/achoice.h"

#include <algorithm>

#include "runtime/forms/widget_wait.h"
#include "runtime/forms/picture.h"

namespace xb {

namespace {

// cur_ is the current item and top_ the item on the first window row, both from 0. The two lists
// are references and must outlive the picker.
class Picker {
public:
    Picker(Runtime& rt, int top, int left, int bottom, int right,
           const std::vector<std::string>& items, const std::vector<bool>& selectable)
        : con_(rt.console()), top_row_(top), left_(left),
          height_(std::max(1, bottom - top + 1)), width_(std::max(1, right - left + 1)),
          items_(items), selectable_(selectable) {}

    int count() const { return static_cast<int>(items_.size()); }
    // An empty selectable list allows every item, but a list that is merely too short rules out
    // the items beyond its end.
    bool can_select(int i) const {
        if (i < 0 || i >= count()) return false;
        return selectable_.empty() || (i < static_cast<int>(selectable_.size()) && selectable_[i]);
    }
    bool any_selectable() const {
        for (int i = 0; i < count(); ++i)
            if (can_select(i)) return true;
        return false;
    }
    // Tests from itself first, so callers that want to leave the current item pass cur_ + 1 or
    // cur_ - 1. Returns -1 when nothing is found, also for a start outside the list.
    int next_selectable(int from, int dir) const {
        for (int i = from; i >= 0 && i < count(); i += dir)
            if (can_select(i)) return i;
        return -1;
    }

    void open(int first, int window_row) {
        int n = count();
        cur_ = std::clamp(first - 1, 0, std::max(0, n - 1));
        if (!can_select(cur_)) {
            // An item that cannot be selected gives way to the next selectable one below, then to
            // the nearest above, and to item 0 if there is none.
            int f = next_selectable(cur_, 1);
            cur_ = f >= 0 ? f : std::max(0, next_selectable(cur_, -1));
        }
        int row = std::clamp(window_row, 0, height_ - 1);
        // Keeps top_ from going negative: item 3 wanted on row 5 has only two items above it, so
        // it opens on row 2 with top_ 0.
        row = std::min(row, cur_);
        top_ = cur_ - row;
    }

    int row() const { return cur_ - top_; }
    int item() const { return cur_ + 1; }

    void keep_visible() {
        int n = count();
        // The list may have become shorter since the last draw. An empty one leaves both positions
        // at 0.
        if (cur_ >= n) cur_ = std::max(0, n - 1);
        if (cur_ < top_) top_ = cur_;
        if (cur_ >= top_ + height_) top_ = cur_ - height_ + 1;
        top_ = std::max(0, std::min(top_, std::max(0, n - 1)));
    }

    void draw() {
        keep_visible();
        for (int r = 0; r < height_; ++r) {
            int i = top_ + r;
            std::string text = i < count() ? items_[i] : std::string();
            text.resize(width_, ' ');
            ColorSlot slot = ColorSlot::Standard;
            if (i < count()) {
                // The current item gets the highlight only if it can be selected, so a list
                // without selectable items shows none.
                if (i == cur_ && can_select(i)) slot = ColorSlot::Enhanced;
                else if (!can_select(i)) slot = ColorSlot::Unselected;
            }
            con_.say(top_row_ + r, left_, text, slot);
        }
        con_.set_pos(top_row_ + row(), left_);
    }

    // Applies a movement key; returns 1 or 2 for the edge hit, 0 otherwise.
    int move(int key) {
        int n = count();
        int first = next_selectable(0, 1);
        int last = next_selectable(n - 1, -1);
        switch (key) {
            case key::up: {
                int p = next_selectable(cur_ - 1, -1);
                if (p < 0) return 1;
                cur_ = p;
                return 0;
            }
            case key::down: {
                int q = next_selectable(cur_ + 1, 1);
                if (q < 0) return 2;
                cur_ = q;
                return 0;
            }
            case key::pgup: {
                if (cur_ <= first) return 1;
                int target = std::max(0, cur_ - height_);
                // Window and item shift by the same amount, which keeps the highlight on its row:
                // with height 5, item 12 and top 10 become 7 and 5, still row 2. The search then
                // goes on upwards, so the key never moves down.
                top_ = std::max(0, top_ - height_);
                int p = next_selectable(target, -1);
                cur_ = p >= 0 ? p : first;
                return 0;
            }
            case key::pgdn: {
                if (cur_ >= last) return 2;
                int target = std::min(n - 1, cur_ + height_);
                top_ = std::min(std::max(0, n - height_), top_ + height_);
                int q = next_selectable(target, 1);
                cur_ = q >= 0 ? q : last;
                return 0;
            }
            case key::ctrl_pgup:
                cur_ = first;
                top_ = 0;
                return 0;
            case key::ctrl_pgdn:
                cur_ = last;
                top_ = std::max(0, n - height_);
                return 0;
        }
        return 0;
    }

    // Without a user function: the next item starting with the letter.
    void jump_to_letter(int key) {
        unsigned char want = cp437_upper(static_cast<unsigned char>(key));
        int n = count();
        // Starts after the current item and wraps round; the last step tests the current item
        // itself. With no match the highlight stays.
        for (int step = 1; step <= n; ++step) {
            int i = (cur_ + step) % n;
            if (can_select(i) && !items_[i].empty() &&
                cp437_upper(static_cast<unsigned char>(items_[i][0])) == want) {
                cur_ = i;
                return;
            }
        }
    }

private:
    Console& con_;
    int top_row_, left_, height_, width_;
    const std::vector<std::string>& items_;
    const std::vector<bool>& selectable_;
    int cur_ = 0;
    int top_ = 0;
};

// Has to list the keys that move() handles: a key missing here would go to the user function as
// mode 3 instead.
bool is_movement(int k) {
    return k == key::up || k == key::down || k == key::pgup || k == key::pgdn ||
           k == key::ctrl_pgup || k == key::ctrl_pgdn;
}

}  // namespace

int achoice(Runtime& rt, int top, int left, int bottom, int right,
            const std::vector<std::string>& items, const std::vector<bool>& selectable,
            const AchoiceFunction& udf, int first, int window_row) {
    Console& con = rt.console();
    Picker p(rt, top, left, bottom, right, items, selectable);
    p.open(first, window_row);

    bool handler_ran = false;
    WaitContext ctx = widget_wait_context(rt, handler_ran);

    // Answers of the user function: 0 and 1 end the list.
    auto answer = [&](int code, int& result) {
        if (code == 0) {
            result = 0;
            return true;
        }
        if (code == 1) {
            result = p.any_selectable() ? p.item() : 0;
            return true;
        }
        return false;
    };

    int result = 0;
    for (;;) {
        p.draw();
        if (!p.any_selectable()) {
            if (!udf) return 0;
            if (answer(udf(4, p.item(), p.row()), result)) return result;
            // The user function may have changed the items. The next round tests again whether one
            // can be selected, and the key itself is not acted on here.
            p.draw();
            handler_ran = false;
            con.wait_key(ctx);
            continue;
        }
        // With keys still waiting the idle call is left out, so they are worked off first.
        if (udf && con.typeahead_count() == 0) {
            if (answer(udf(0, p.item(), p.row()), result)) return result;
            p.draw();
        }
        handler_ran = false;
        int k = con.wait_key(ctx);
        // The key is not acted on further; the next round redraws from the current lists.
        if (handler_ran) continue;
        if (is_movement(k)) {
            int edge = p.move(k);
            if (edge && udf) {
                p.draw();
                if (answer(udf(edge, p.item(), p.row()), result)) return result;
            }
            continue;
        }
        // With a user function Enter, Esc and letters have no meaning of their own; only its
        // answer ends the list.
        if (udf) {
            p.draw();
            if (answer(udf(3, p.item(), p.row()), result)) return result;
            continue;
        }
        if (k == key::enter) return p.item();
        if (k == key::esc) return 0;
        if (k >= 32 && k <= 254) p.jump_to_letter(k);
    }
}

}  // namespace xb
