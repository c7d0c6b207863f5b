/*
 * Runs the editor's loop: draw the window, wait for a key, let the user function decide about some
 * keys, then hand the key to a MemoBuffer that holds text, cursor and view. The loop itself
 * handles leaving and the insert switch. Without a user function and without editing, keys go to
 * the buffer's scrolling instead.
 */
#include "runtime/forms/memoedit.h"

#include <algorithm>

#include "runtime/forms/widget_wait.h"
#include "runtime/forms/memo_buffer.h"

namespace xb {

namespace {

// Keys the editor itself has an action for (Esc, Ctrl-W and Ins excepted:
// those go to the user function first).
bool editor_key(int k) {
    // The same range as in MemoBuffer::key(). A code not listed in this function is offered to the
    // user function before the buffer sees it.
    if (k >= 32 && k <= 254) return true;
    switch (k) {
        case key::up: case key::down: case key::left: case key::right:
        case key::home: case key::end: case key::pgup: case key::pgdn:
        case key::ctrl_left: case key::ctrl_right: case key::ctrl_home:
        case key::ctrl_pgup: case key::ctrl_pgdn: case key::enter:
        case key::backspace: case key::del: case key::ctrl_y: case key::ctrl_t:
        case key::tab:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string memoedit(Runtime& rt, std::string_view text, int top, int left, int bottom, int right,
                     bool editable, const MemoeditFunction& udf, int line_length, int tab_size) {
    Console& con = rt.console();
    // The corners are inclusive: top 5 and bottom 10 make 6 rows.
    const int rows = std::max(1, bottom - top + 1);
    const int cols = std::max(1, right - left + 1);
    MemoBuffer buf(text, line_length > 0 ? line_length : cols, tab_size);
    buf.set_window(rows, cols);
    const bool viewer = !udf && !editable;

    auto draw = [&] {
        for (int r = 0; r < rows; ++r) {
            std::string line = buf.row_text(buf.view_top() + r);
            // substr() throws for a start beyond the string, so a row that ends left of the view
            // is shown as blanks.
            std::string shown = static_cast<int>(line.size()) > buf.view_left()
                                    ? line.substr(buf.view_left(), cols)
                                    : std::string();
            // Padding to the full width wipes what the previous drawing left there.
            shown.resize(cols, ' ');
            std::replace(shown.begin(), shown.end(), '\t', ' ');
            con.say(top + r, left, shown);
        }
        if (viewer) con.set_pos(top, left);
        else con.set_pos(top + buf.cursor_row() - buf.view_top(), left + buf.cursor_col() - buf.view_left());
    };

    bool handler_ran = false;
    WaitContext ctx = widget_wait_context(rt, handler_ran);

    for (;;) {
        draw();
        if (udf && con.typeahead_count() == 0) {
            udf(0, buf.cursor_row() + 1, buf.cursor_col());
            draw();
        }
        handler_ran = false;
        int k = con.wait_key(ctx);
        // The wait reported a handler, so k is not taken as an editor key; the loop redraws, as
        // the handler may have used the screen.
        if (handler_ran) continue;
        if (viewer) {
            if (k == key::esc || k == key::ctrl_w) return std::string(text);
            buf.scroll_key(k);
            continue;
        }
        int act = k;
        bool configurable = k == key::esc || k == key::ctrl_w || k == key::ins || !editor_key(k);
        if (udf && configurable) {
            int answer = udf(buf.modified() ? 2 : 1, buf.cursor_row() + 1, buf.cursor_col());
            if (answer == 32) continue;
            // The answer replaces the key, so 23 to an Esc returns the edited text. Other answers
            // besides 0, such as 40 or -1, drop the key.
            if (answer >= 1 && answer <= 31) act = answer;
            else if (answer != 0) continue;
        }
        switch (act) {
            case key::esc: return std::string(text);
            case key::ctrl_w: return buf.text();
            case key::ins: rt.settings().insert = !rt.settings().insert; break;
            default: buf.key(act, rt.settings().insert, editable); break;
        }
    }
}

}  // namespace xb
