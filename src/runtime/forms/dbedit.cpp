/*
 * Shows the records of a work area as a grid of compiled column expressions and lets the user move
 * through it until the user function, Enter or Esc ends it. DbeditGrid caches the visible rows as
 * formatted text, and draw() paints from that cache without touching the table. The work area's
 * record pointer is the shared state: rows are read by moving it, after which it is put back on
 * the highlighted row. User functions and key handlers may move it too, so follow() brings the
 * grid back in line after each of them. All columns must be added before the first rebuild(),
 * since a row stores one cell per column.
 */
#include "runtime/forms/dbedit.h"

#include <algorithm>
#include <cstdint>

#include "runtime/forms/widget_wait.h"
#include "runtime/forms/picture.h"

namespace xb {

namespace {

// Must equal the length of both separator strings, as visible() places the columns by it and
// draw() overwrites exactly this many characters.
constexpr int kSeparatorWidth = 3;
const std::string kColumnSep = " \xB3 ";           // " │ "
const std::string kHeadingSep = "\xCD\xD1\xCD";    // "═╤═"
constexpr char kHeadingLine = '\xCD';              // '═'

bool record_key(int k) {
    return k == key::up || k == key::down || k == key::pgup || k == key::pgdn ||
           k == key::ctrl_pgup || k == key::ctrl_pgdn;
}

bool column_key(int k) {
    return k == key::left || k == key::right || k == key::home || k == key::end ||
           k == key::ctrl_home || k == key::ctrl_end || k == key::ctrl_left || k == key::ctrl_right;
}

}  // namespace

// The heading and the line below it take two rows: top 2 and bottom 10 leave rows 4 to 10, so
// height_ is 7. At least one row and one screen column remain for any rectangle.
DbeditGrid::DbeditGrid(Runtime& rt, WorkArea& area, Environment& env, int top, int left,
                       int bottom, int right)
    : rt_(rt), con_(rt.console()), area_(area), env_(env), top_(top), left_(left),
      right_(std::max(left, right)),
      height_(std::max(1, bottom - (top + 2) + 1)) {}

// The width is fixed here from the heading and the value in the current record; draw() cuts longer
// values that come later. Call set_damaged_memo_text() first, because a memo column also makes
// room for that text.
void DbeditGrid::add_column(const std::string& text, const std::string& picture,
                            const std::string& heading) {
    Column c;
    c.expr = Expression::compile(env_, text);
    c.picture = picture;
    c.heading = heading.empty() ? text : heading;
    c.memo_field = plain_memo_field(text, picture);
    std::string sample = c.memo_field >= 0 ? memo_cell(c.memo_field) : format(c, c.expr.eval(env_));
    c.width = std::max<int>({1, static_cast<int>(c.heading.size()), static_cast<int>(sample.size())});
    if (c.memo_field >= 0) c.width = std::max(c.width, static_cast<int>(damaged_memo_.size()));
    columns_.push_back(std::move(c));
}

// Reads the window afresh so that the current record lands on row want_row, or higher if fewer
// records precede it: with two records before it and want_row 5 it comes out on row 2. The pointer
// ends on the highlighted row, except in an empty grid, where it stays at the end of the file.
void DbeditGrid::rebuild(int want_row) {
    rows_.clear();
    empty_ = false;
    if (area_.eof()) {
        area_.skip(-1);  // from the phantom record to the last one shown
        if (area_.eof()) {
            empty_ = true;
            cur_row_ = 0;
            return;
        }
    }
    std::uint32_t cur = area_.recno();
    int above = 0;
    while (above < want_row) {
        area_.skip(-1);
        // The move that hits the top leaves the pointer on the first record, so reading can start
        // from there.
        if (area_.bof()) break;
        ++above;
    }
    // height_ is at least 1 and the pointer is on a record, so at least one row is read and the
    // index below is valid.
    for (int r = 0; r < height_; ++r) {
        rows_.push_back(read_row());
        area_.skip(1);
        if (area_.eof()) break;
    }
    cur_row_ = std::min(above, static_cast<int>(rows_.size()) - 1);
    // A current record the rows skipped (it no longer passes the filter or
    // SET DELETED) is not shown: the pointer goes to the highlighted row, so
    // the user function never acts on a record the user cannot see.
    area_.go_to(rows_[cur_row_].recno == cur ? cur : rows_[cur_row_].recno);
}

// Realigns the grid after other code has run. If the record is still in the window, the highlight
// goes to it and, without reread_all, only that row is read again. If it is not, the window is
// rebuilt around it with the highlight on the same row as far as possible.
void DbeditGrid::follow(bool reread_all) {
    if (area_.eof() || empty_ || rows_.empty()) {
        rebuild(cur_row_);
        return;
    }
    std::uint32_t rec = area_.recno();
    int found = -1;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        if (rows_[r].recno == rec) found = r;
    if (found < 0) {
        rebuild(cur_row_);
    } else if (reread_all) {
        rebuild(found);
    } else {
        cur_row_ = found;
        rows_[found] = read_row();
    }
}

// Moves the pointer first and then rebuilds around it. Returns 0, or the user function's mode for
// the edge: 1 at the top, 2 at the bottom.
int DbeditGrid::move_record(int k) {
    switch (k) {
        case key::down: {
            area_.skip(1);
            if (area_.eof()) {
                area_.skip(-1);
                return 2;
            }
            // The highlight goes down a row until it reaches the last one; from there the same row
            // number makes the window scroll by one record.
            rebuild(std::min(cur_row_ + 1, height_ - 1));
            return 0;
        }
        case key::up: {
            area_.skip(-1);
            if (area_.bof()) return 1;
            rebuild(std::max(cur_row_ - 1, 0));
            return 0;
        }
        case key::pgdn: {
            std::uint32_t before = area_.recno();
            area_.skip(height_);
            // A jump past the end falls back to the last record. Only when that is the record it
            // started from does the key count as an attempt to leave the grid.
            if (area_.eof()) area_.skip(-1);
            if (area_.recno() == before) return 2;
            rebuild(cur_row_);
            return 0;
        }
        case key::pgup: {
            std::uint32_t before = area_.recno();
            area_.skip(-height_);
            if (area_.recno() == before) return 1;
            rebuild(cur_row_);
            return 0;
        }
        case key::ctrl_pgup:
            area_.go_top();
            rebuild(0);
            return 0;
        case key::ctrl_pgdn:
            area_.go_bottom();
            // Asks for the bottom row, so the last window is filled with the records before the
            // last one. A shorter table puts it on a higher row.
            rebuild(height_ - 1);
            return 0;
    }
    return 0;
}

// Needs at least one column, as vis.front() and vis.back() require an entry. Home and End stay
// within the visible columns, and their Ctrl forms go to the first and last of all.
void DbeditGrid::move_column(int k) {
    int n = static_cast<int>(columns_.size());
    std::vector<Shown> vis = visible();
    switch (k) {
        case key::left:
            if (cur_col_ > 0) --cur_col_;
            break;
        case key::right:
            if (cur_col_ < n - 1) ++cur_col_;
            break;
        case key::home: cur_col_ = vis.front().column; break;
        case key::end: cur_col_ = vis.back().column; break;
        case key::ctrl_home: cur_col_ = 0; left_col_ = 0; break;
        case key::ctrl_end: cur_col_ = n - 1; break;
        case key::ctrl_left:
            if (left_col_ > 0) {
                --left_col_;
                vis = visible();
                // Scrolling left may push the current column out on the right, so it is drawn back
                // to the last visible one.
                cur_col_ = std::min(cur_col_, vis.back().column);
            }
            break;
        case key::ctrl_right:
            // Stops scrolling once the last column is in view.
            if (vis.back().column < n - 1) {
                ++left_col_;
                cur_col_ = std::max(cur_col_, left_col_);
            }
            break;
    }
    keep_column_visible();
}

void DbeditGrid::draw() {
    keep_column_visible();
    std::vector<Shown> vis = visible();
    int width = right_ - left_ + 1;
    std::string heading(width, ' ');
    std::string line(width, ' ');
    for (std::size_t i = 0; i < vis.size(); ++i) {
        const Shown& s = vis[i];
        int at = s.x - left_;
        std::string h = columns_[s.column].heading;
        h.resize(s.width, ' ');
        // h has exactly the width it replaces, so the string keeps its length and later positions
        // stay right.
        heading.replace(at, s.width, h);
        line.replace(at, s.width, std::string(s.width, kHeadingLine));
        if (i + 1 < vis.size()) line.replace(at + s.width, kSeparatorWidth, kHeadingSep);
    }
    con_.say(top_, left_, heading);
    con_.say(top_ + 1, left_, line);
    int cursor_x = left_;
    for (int r = 0; r < height_; ++r) {
        int y = top_ + 2 + r;
        // Clears the row first, so nothing remains of a previous layout or of rows that are now
        // missing.
        con_.say(y, left_, std::string(width, ' '));
        if (r >= static_cast<int>(rows_.size())) continue;
        for (std::size_t i = 0; i < vis.size(); ++i) {
            const Shown& s = vis[i];
            std::string cell = rows_[r].cells[s.column];
            cell.resize(s.width, ' ');
            bool current = r == cur_row_ && s.column == cur_col_;
            con_.say(y, s.x, cell, current ? ColorSlot::Enhanced : ColorSlot::Standard);
            if (i + 1 < vis.size()) con_.say(y, s.x + s.width, kColumnSep);
            if (current) cursor_x = s.x;
        }
    }
    // Sets the cursor column for an empty grid as well, where the loop above has drawn no cell.
    for (const Shown& s : vis)
        if (s.column == cur_col_) cursor_x = s.x;
    con_.set_pos(top_ + 2 + (empty_ ? 0 : cur_row_), cursor_x);
}

std::string DbeditGrid::format(const Column& c, const Value& v) const {
    // A picture takes precedence over the type. Without one a number is shown with the length and
    // decimals that its own value carries.
    if (!c.picture.empty()) return transform(v, c.picture, rt_.settings());
    switch (v.type()) {
        case Type::C: return v.text();
        case Type::M: return "<Memo>";
        case Type::N: return format_number(v.number_value(), v.length(), v.decimals());
        case Type::D: return dtoc(v.julian(), rt_.settings());
        case Type::L: return v.logical_value() ? "T" : "F";
        case Type::Nil: return "NIL";
    }
    return "";
}

// Evaluates the columns on the current record, so the pointer must be on the record to be shown.
DbeditGrid::Row DbeditGrid::read_row() {
    Row row;
    row.recno = area_.recno();
    row.cells.reserve(columns_.size());
    for (const Column& c : columns_)
        row.cells.push_back(c.memo_field >= 0 ? memo_cell(c.memo_field) : format(c, c.expr.eval(env_)));
    return row;
}

// Returns the field's index only if the column text is just the name of a memo field and has no
// picture; otherwise it returns -1 and the column is evaluated as an expression.
int DbeditGrid::plain_memo_field(const std::string& text, const std::string& picture) const {
    if (!picture.empty()) return -1;
    const int i = area_.field_index(text);
    return i >= 0 && area_.field(i).type == 'M' ? i : -1;
}

// A memo column shows that there is a memo, never its text: the text is not
// read, and a damaged memo marks its cell instead of stopping the grid.
std::string DbeditGrid::memo_cell(int field) const {
    return area_.memo_readable(field) ? "<Memo>" : damaged_memo_;
}

// Lays out the columns from left_col_ on and takes only those that fit whole. The first is cut to
// the window instead of left out, so the result has an entry whenever left_col_ is a valid column.
std::vector<DbeditGrid::Shown> DbeditGrid::visible() const {
    std::vector<Shown> out;
    int x = left_;
    for (int i = left_col_; i < static_cast<int>(columns_.size()); ++i) {
        if (i > left_col_) x += kSeparatorWidth;
        int w = columns_[i].width;
        if (x + w - 1 > right_) {
            if (i == left_col_) out.push_back({i, x, right_ - x + 1});
            break;
        }
        out.push_back({i, x, w});
        x += w;
    }
    return out;
}

// Scrolls no further than needed. With three columns of width 10 in a window of 25, two fit
// (10+3+10 = 23); going to the third raises left_col_ from 0 to 1. The loop ends at the latest
// when the current column is the first one shown.
void DbeditGrid::keep_column_visible() {
    if (cur_col_ < left_col_) left_col_ = cur_col_;
    for (;;) {
        std::vector<Shown> vis = visible();
        if (cur_col_ <= vis.back().column || left_col_ >= cur_col_) break;
        ++left_col_;
    }
}


void dbedit(Runtime& rt, WorkArea& area, Environment& env, int top, int left, int bottom, int right,
            const std::vector<std::string>& columns, const DbeditFunction& udf,
            const std::vector<std::string>& pictures, const std::vector<std::string>& headings,
            const std::string& damaged_memo) {
    Console& con = rt.console();
    DbeditGrid grid(rt, area, env, top, left, bottom, right);
    grid.set_damaged_memo_text(damaged_memo);
    std::vector<std::string> names = columns;
    if (names.empty())
        for (int i = 0; i < area.field_count(); ++i) names.push_back(area.field(i).name);
    // The grid needs a column to work with, so without fields there is nothing to show.
    if (names.empty()) return;
    for (std::size_t i = 0; i < names.size(); ++i)
        grid.add_column(names[i], i < pictures.size() ? pictures[i] : "",
                        i < headings.size() ? headings[i] : "");
    grid.rebuild(0);

    bool handler_ran = false;
    WaitContext ctx = widget_wait_context(rt, handler_ran);

    // Acts on the user function's answer; false ends the grid.
    auto answer = [&](int mode) {
        grid.draw();
        int r = udf(mode, grid.column());
        if (r == 0) return false;
        // Answer 2 reads the whole window again; any other answer except 0 refreshes just the
        // current row, if the record is still shown.
        grid.follow(r == 2);
        return true;
    };

    for (;;) {
        grid.draw();
        if (udf && con.typeahead_count() == 0) {
            if (!answer(grid.empty() ? 3 : 0)) return;
            grid.draw();
        }
        handler_ran = false;
        int k = con.wait_key(ctx);
        if (handler_ran) {
            // The handler may have moved the pointer or changed records, so all rows are read
            // again and the key is not acted on.
            grid.follow(true);
            continue;
        }
        if (record_key(k) || column_key(k)) {
            // Without rows there is nothing to move through, so record and column keys alike
            // report the empty grid as mode 3.
            if (grid.empty()) {
                if (udf && !answer(3)) return;
                continue;
            }
            // Column moves never report an edge; the comma expression gives 0 for them.
            int edge = record_key(k) ? grid.move_record(k) : (grid.move_column(k), 0);
            if (edge && udf && !answer(edge)) return;
            continue;
        }
        // With a user function Enter and Esc are ordinary keys, passed on as mode 4; the grid then
        // ends only on its answer 0.
        if (udf) {
            if (!answer(4)) return;
            continue;
        }
        if (k == key::esc || k == key::enter) return;
    }
}

}  // namespace xb
