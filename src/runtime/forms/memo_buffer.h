// MemoBuffer: the text of MEMOEDIT, without any screen.
//
// The text is held as hard lines (the parts between CR LF). For display a
// line longer than the line length is wrapped at its last blank within the
// length (or cut there when it has none); those display rows exist only
// here: text() joins the hard lines with CR LF again and never contains a
// soft line break. A soft break found in the input (141, 10) is removed
// when the text is loaded, and 0x1A (where readers stop) becomes a blank.
// A text nobody changed comes back byte for byte as it went in.
//
// The cursor is a display row and column; the view (top row, left column)
// keeps it inside a window of the given size, scrolling sideways past the
// window's right edge. Insert mode is passed in by the caller (it is
// Settings::insert, shared with READ).
//
// Cost: every edit re-wraps the whole text, which is linear in its size;
// a text of 15,000 bytes takes microseconds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb {

class MemoBuffer {
public:
    MemoBuffer(std::string_view text, int line_length, int tab_size);

    // The window the text is shown in (rows, columns); PgUp/PgDn move by
    // its height.
    void set_window(int rows, int cols);

    // Applies a cursor or editing key. Editing keys change nothing when
    // editable is false. Returns false for a key it has no action for.
    bool key(int code, bool insert, bool editable);

    // View mode: scrolls the window without a cursor. False for other keys.
    bool scroll_key(int code);

    int row_count() const { return static_cast<int>(rows_.size()); }
    std::string row_text(int row) const;
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    int view_top() const { return top_; }
    int view_left() const { return left_; }

    bool modified() const { return modified_; }
    std::string text() const;

private:
    struct Row {
        int line;   // index into lines_
        int start;  // offset of the row in its line
        int len;
    };
    void layout();
    // Line and offset of the cursor.
    int line_of_cursor() const { return rows_[row_].line; }
    int offset_of_cursor() const { return rows_[row_].start + col_; }
    void place(int line, int offset);  // cursor to a line offset
    int max_col(int row) const;
    void fix_view();
    void edited();
    bool is_last_row_of_line(int row) const;

    std::string original_;
    std::vector<std::string> lines_;
    std::vector<Row> rows_;
    int line_length_;
    int tab_size_;
    int win_rows_ = 1, win_cols_ = 1;
    int row_ = 0, col_ = 0;
    int goal_col_ = 0;
    int top_ = 0, left_ = 0;
    bool modified_ = false;
};

}  // namespace xb
