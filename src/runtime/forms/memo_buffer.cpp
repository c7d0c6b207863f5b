/*
 * Keeps a text as hard lines and derives from them the display rows on which cursor and window
 * work. A key either moves the cursor or changes the hard lines; after a change the rows are
 * rebuilt and the cursor is found again from its line and offset, since old row numbers no longer
 * mean anything. Before a key returns, the window is shifted so that it contains the cursor. Two
 * rules carry the indexing: there is at least one hard line, and each hard line owns at least one
 * row.
 */
#include "runtime/forms/memo_buffer.h"

#include <algorithm>

#include "runtime/console/keys.h"

namespace xb {

MemoBuffer::MemoBuffer(std::string_view text, int line_length, int tab_size)
    : original_(text),
      line_length_(line_length < 1 ? 79 : line_length),
      tab_size_(tab_size < 1 ? 4 : tab_size) {
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Tested before the other breaks, so that "ab", 0x8D, LF, "cd" loads as the single line
        // "abcd". A 0x8D without a following LF is kept as an ordinary character.
        if (c == 0x8D && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;  // soft break: the line goes on
        } else if (c == '\r') {
            lines_.push_back(std::move(cur));
            cur.clear();
            // CR LF counts as one break; without this skip the LF would add an empty line. A CR or
            // an LF alone also ends a line.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            lines_.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c == 0x1A ? ' ' : static_cast<char>(c);
        }
    }
    // Pushed even when empty: an empty text still gets one line to hold the cursor, and a text
    // ending in CR LF keeps its last, empty line.
    lines_.push_back(std::move(cur));
    layout();
}

void MemoBuffer::set_window(int rows, int cols) {
    win_rows_ = std::max(1, rows);
    win_cols_ = std::max(1, cols);
    fix_view();
}

void MemoBuffer::layout() {
    rows_.clear();
    for (int l = 0; l < static_cast<int>(lines_.size()); ++l) {
        const std::string& s = lines_[l];
        int n = static_cast<int>(s.size());
        int start = 0;
        // With a line length of 10, "hello brave world" gives the rows "hello " (0, 6), "brave "
        // (6, 6) and "world" (12, 5). The blank stays at the end of its row, so the rows of a line
        // cover it without gaps.
        while (n - start > line_length_) {
            int end = start + line_length_;  // exclusive
            int cut = -1;
            for (int b = end - 1; b > start; --b)
                if (s[b] == ' ') {
                    cut = b + 1;
                    break;
                }
            // No blank to break at: the row takes the full length. Either way the cut lies past
            // start, so the loop ends.
            if (cut < 0) cut = end;
            rows_.push_back({l, start, cut - start});
            start = cut;
        }
        // The rest of the line, with length 0 for an empty line, which thereby still has a row for
        // the cursor.
        rows_.push_back({l, start, n - start});
    }
}

bool MemoBuffer::is_last_row_of_line(int row) const {
    return row + 1 >= static_cast<int>(rows_.size()) || rows_[row + 1].line != rows_[row].line;
}

// In a wrapped row the column after the last character is the same offset as column 0 of the next
// row, so the cursor stops one earlier. Only the last row of a line lets it stand behind the text.
int MemoBuffer::max_col(int row) const {
    if (is_last_row_of_line(row)) return rows_[row].len;
    return std::max(0, rows_[row].len - 1);
}

void MemoBuffer::place(int line, int offset) {
    // Finds the first row of the line by binary search, which works because layout() emits rows in
    // line order. The loop then steps to the row holding the offset; an offset on a wrap boundary
    // goes to the start of the later row.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), line,
                               [](const Row& r, int l) { return r.line < l; });
    int r = static_cast<int>(it - rows_.begin());
    while (!is_last_row_of_line(r) && offset >= rows_[r].start + rows_[r].len) ++r;
    row_ = r;
    col_ = std::clamp(offset - rows_[r].start, 0, rows_[r].len);
    goal_col_ = col_;
}

// Scrolls no further than needed: with 5 window rows and top 0, a cursor on row 7 moves the top to
// 3.
void MemoBuffer::fix_view() {
    if (row_ < top_) top_ = row_;
    if (row_ >= top_ + win_rows_) top_ = row_ - win_rows_ + 1;
    if (col_ < left_) left_ = col_;
    if (col_ >= left_ + win_cols_) left_ = col_ - win_cols_ + 1;
    top_ = std::clamp(top_, 0, std::max(0, row_count() - 1));
    left_ = std::max(0, left_);
}

void MemoBuffer::edited() {
    modified_ = true;
}

std::string MemoBuffer::row_text(int row) const {
    // Callers may ask for rows below the end of the text; those are empty.
    if (row < 0 || row >= row_count()) return "";
    const Row& r = rows_[row];
    return lines_[r.line].substr(r.start, r.len);
}

bool MemoBuffer::scroll_key(int code) {
    // The top row at which the text's last row is at the bottom of the window, or 0 when the text
    // is shorter than the window.
    int last_top = std::max(0, row_count() - win_rows_);
    switch (code) {
        case key::up: top_ = std::max(0, top_ - 1); break;
        case key::down: top_ = std::min(last_top, top_ + 1); break;
        case key::pgup: top_ = std::max(0, top_ - win_rows_); break;
        case key::pgdn: top_ = std::min(last_top, top_ + win_rows_); break;
        case key::ctrl_pgup:
        case key::ctrl_home: top_ = 0; left_ = 0; break;
        case key::ctrl_pgdn: top_ = last_top; break;
        case key::left: left_ = std::max(0, left_ - 1); break;
        case key::right: left_ = std::min(line_length_, left_ + 1); break;
        case key::home: left_ = 0; break;
        case key::end: {
            int widest = 0;
            for (int r = top_; r < std::min(row_count(), top_ + win_rows_); ++r)
                widest = std::max(widest, rows_[r].len);
            // Brings the end of the longest row now in the window to the right edge; rows outside
            // the window do not count.
            left_ = std::max(0, widest - win_cols_);
            break;
        }
        default: return false;
    }
    // The cursor goes along with the window, so that it still names an existing row and column.
    row_ = top_;
    col_ = std::min(left_, rows_[row_].len);
    return true;
}

bool MemoBuffer::key(int code, bool insert, bool editable) {
    int line = line_of_cursor();
    int offset = offset_of_cursor();
    // This reference is good only until lines_ gains or loses an element, so the branches below
    // finish with s before they insert or erase a line.
    std::string& s = lines_[line];
    int n = static_cast<int>(s.size());
    bool vertical = false;

    // The order matters: place() searches rows_, which layout() must first have rebuilt from the
    // changed lines.
    auto edit_done = [&](int new_line, int new_offset) {
        edited();
        layout();
        place(new_line, new_offset);
    };

    if (code >= 32 && code <= 254) {
        if (!editable) return true;
        char c = static_cast<char>(code);
        // Overwriting at the end of a line appends, so the line break is not consumed.
        if (insert || offset >= n) s.insert(s.begin() + offset, c);
        else s[offset] = c;
        edit_done(line, offset + 1);
        fix_view();
        return true;
    }

    switch (code) {
        case key::up:
        case key::down:
        case key::pgup:
        case key::pgdn: {
            int step = (code == key::up || code == key::down) ? 1 : win_rows_;
            int dir = (code == key::up || code == key::pgup) ? -1 : 1;
            int target = std::clamp(row_ + dir * step, 0, row_count() - 1);
            // The window moves by the same page as the cursor, which keeps its place on the screen
            // as long as neither end of the text is reached.
            if (code == key::pgup || code == key::pgdn)
                top_ = std::clamp(top_ + dir * step, 0, std::max(0, row_count() - win_rows_));
            row_ = target;
            // The wanted column outlasts short rows: from column 20 through a 5-character line the
            // cursor shows at 5, then at 20 again on the next long row.
            col_ = std::min(goal_col_, max_col(row_));
            vertical = true;
            break;
        }
        case key::left:
            if (offset > 0) place(line, offset - 1);
            else if (line > 0) place(line - 1, static_cast<int>(lines_[line - 1].size()));
            break;
        case key::right:
            if (offset < n) place(line, offset + 1);
            else if (line + 1 < static_cast<int>(lines_.size())) place(line + 1, 0);
            break;
        case key::home:
            // Home and End work on the display row, not on the whole hard line.
            col_ = 0;
            goal_col_ = 0;
            break;
        case key::end:
            col_ = max_col(row_);
            goal_col_ = col_;
            break;
        case key::ctrl_home:
        case key::ctrl_pgup: place(0, 0); break;
        case key::ctrl_pgdn:
            place(static_cast<int>(lines_.size()) - 1, static_cast<int>(lines_.back().size()));
            break;
        case key::ctrl_right: {
            int k = offset;
            while (k < n && s[k] != ' ') ++k;
            while (k < n && s[k] == ' ') ++k;
            // Only a cursor already at the end of the line goes on to the next one; a jump over
            // the last word stops at the line end first.
            if (k >= n && line + 1 < static_cast<int>(lines_.size()) && offset == n) place(line + 1, 0);
            else place(line, k);
            break;
        }
        case key::ctrl_left: {
            if (offset == 0) {
                if (line > 0) place(line - 1, static_cast<int>(lines_[line - 1].size()));
                break;
            }
            // Blanks first, then the word: in "one two  " offset 9 goes back to 7 and then to 4.
            int k = offset;
            while (k > 0 && s[k - 1] == ' ') --k;
            while (k > 0 && s[k - 1] != ' ') --k;
            place(line, k);
            break;
        }
        case key::enter:
            // Insert mode splits the line at the cursor. Otherwise Enter moves to the next line,
            // and adds an empty one only when it is on the last line of an editable text.
            if (editable && insert) {
                std::string rest = s.substr(offset);
                s.erase(offset);
                lines_.insert(lines_.begin() + line + 1, std::move(rest));
                edit_done(line + 1, 0);
            } else if (line + 1 < static_cast<int>(lines_.size())) {
                place(line + 1, 0);
            } else if (editable) {
                lines_.emplace_back();
                edit_done(line + 1, 0);
            }
            break;
        case key::backspace:
            if (!editable) break;
            if (offset > 0) {
                s.erase(offset - 1, 1);
                edit_done(line, offset - 1);
            } else if (line > 0) {
                // Taken before the lines are joined, because it is the offset of the seam where
                // the cursor belongs.
                int prev = static_cast<int>(lines_[line - 1].size());
                lines_[line - 1] += s;
                lines_.erase(lines_.begin() + line);
                edit_done(line - 1, prev);
            }
            break;
        case key::del:
            if (!editable) break;
            if (offset < n) {
                s.erase(offset, 1);
                edit_done(line, offset);
            } else if (line + 1 < static_cast<int>(lines_.size())) {
                s += lines_[line + 1];
                lines_.erase(lines_.begin() + line + 1);
                edit_done(line, offset);
            }
            break;
        case key::ctrl_y: {
            if (!editable) break;
            const Row r = rows_[row_];
            // A line shown in one row goes together with its break. One row of a wrapped line, or
            // the only line left, loses just its characters, so lines_ does not become empty.
            bool whole_line = r.start == 0 && is_last_row_of_line(row_);
            if (whole_line && lines_.size() > 1) {
                lines_.erase(lines_.begin() + line);
                int next = std::min(line, static_cast<int>(lines_.size()) - 1);
                edit_done(next, 0);
            } else {
                s.erase(r.start, r.len);
                edit_done(line, r.start);
            }
            break;
        }
        case key::ctrl_t: {
            if (!editable) break;
            // Removes the rest of the word and the blanks after it. Nothing is found only at the
            // end of the line, and then the next line is joined on.
            int k = offset;
            while (k < n && s[k] != ' ') ++k;
            while (k < n && s[k] == ' ') ++k;
            if (k > offset) {
                s.erase(offset, k - offset);
                edit_done(line, offset);
            } else if (line + 1 < static_cast<int>(lines_.size())) {
                s += lines_[line + 1];
                lines_.erase(lines_.begin() + line + 1);
                edit_done(line, offset);
            }
            break;
        }
        case key::tab: {
            // Blanks to the next stop, counted from the display column: column 5 with a tab size
            // of 4 gives 3. At a stop it is a full tab.
            int stop = tab_size_ - col_ % tab_size_;
            if (editable && insert) {
                s.insert(offset, std::string(stop, ' '));
                edit_done(line, offset + stop);
            } else if (editable && offset + stop > n) {
                // Overwrite mode moves over existing text and adds only the blanks the line lacks:
                // offset 5, stop 3 and length 6 append 2.
                s.append(offset + stop - n, ' ');
                edit_done(line, offset + stop);
            } else {
                place(line, std::min(offset + stop, n));
            }
            break;
        }
        default: return false;
    }
    if (!vertical) goal_col_ = col_;
    fix_view();
    return true;
}

std::string MemoBuffer::text() const {
    // The input is returned as it came only if loading dropped or replaced nothing. Once the lines
    // are joined instead, a lone CR or LF of the input comes out as CR LF.
    bool clean = original_.find('\x1A') == std::string::npos &&
                 original_.find("\x8D\n") == std::string::npos;
    if (!modified_ && clean) return original_;
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) out += "\r\n";
        out += lines_[i];
    }
    return out;
}

}  // namespace xb
