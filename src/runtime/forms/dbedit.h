// DBEDIT: the browse grid over a work area.
//
// Draws the column headings on the top row of the rectangle, a separator
// row under them and one data row per record below, the columns separated
// by " │ " (the separator row by "═╤═"). Column expressions are compiled
// once in the given environment (fields, alias->field through a relation,
// any expression) and evaluated per shown row; a picture, when given,
// formats the column (picture.h), and a column is as wide as the larger of
// its heading and its value. A column of a memo field shows "<Memo>" without
// reading the text, or the damaged-memo text for a memo pointer outside its
// memo file, so one damaged memo never stops the grid. The current cell is
// drawn in the enhanced colour and the cursor stands on it, also while the
// user function runs.
//
// The grid handles only the movement keys: Up, Down, PgUp, PgDn,
// Ctrl-PgUp, Ctrl-PgDn (records), Left, Right, Home, End, Ctrl-Home,
// Ctrl-End, Ctrl-Left/Right (columns, panning over more columns than fit).
// It calls udf(mode, current column from 1) with
//   0 idle (the keys were processed, none is pending),
//   1 an attempt to move above the first record,
//   2 an attempt to move below the last record,
//   3 the table shows no record (at idle and for movement keys),
//   4 any other key (LASTKEY() tells which);
// the answer 0 ends the grid, 1 goes on following the record pointer (the
// function may have moved it, appended, deleted or packed), 2 also re-reads
// every shown row. Without a user function Esc and Enter end the grid.
//
// Cost: the grid reads only the rows it shows. Every move re-reads the
// window around the current record (skipping back to the window's first
// row and forward to its last), so paging through a table of a million
// records costs what paging through ten does. Filter, index order and SET
// DELETED apply through the work area's own movement. SET KEY handlers run
// inside its wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/db/workspace.h"
#include "runtime/expr/environment.h"
#include "runtime/runtime.h"

namespace xb {

using DbeditFunction = std::function<int(int mode, int column)>;

// The grid itself, without the key loop: dbedit() drives it; benchmarks and
// the key loop's tests use it directly. The rows it holds are the rows on
// screen; the work area's record pointer stays on the current record
// between calls.
class DbeditGrid {
public:
    DbeditGrid(Runtime& rt, WorkArea& area, Environment& env, int top, int left, int bottom,
               int right);

    // Compiles a column; its width comes from the heading and the value on
    // the current record.
    void add_column(const std::string& expression, const std::string& picture,
                    const std::string& heading);
    // What the cell of a memo column shows for a damaged memo (a pointer
    // outside its memo file); before add_column().
    void set_damaged_memo_text(std::string text) { damaged_memo_ = std::move(text); }

    // Reads the window around the current record, shown on want_row when
    // enough records lie above it.
    void rebuild(int want_row);
    // After the user function: follows the record pointer (re-reading every
    // row, or only the current one when it is still on screen).
    void follow(bool reread_all);
    // Up, Down, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn; returns 1 or 2 when the
    // first or last record stopped the move, else 0.
    int move_record(int key);
    // Left, Right, Home, End, Ctrl-Home, Ctrl-End, Ctrl-Left, Ctrl-Right.
    void move_column(int key);
    void draw();

    bool empty() const { return empty_; }
    int column() const { return cur_col_ + 1; }
    int row() const { return cur_row_; }
    int column_count() const { return static_cast<int>(columns_.size()); }

private:
    struct Column {
        Expression expr;
        std::string heading;
        std::string picture;
        int width = 1;
        int memo_field = -1;  // a column of just a memo field: its index
    };
    struct Row {
        std::uint32_t recno = 0;
        std::vector<std::string> cells;
    };
    struct Shown {
        int column;
        int x;
        int width;
    };
    std::string format(const Column& c, const Value& v) const;
    int plain_memo_field(const std::string& text, const std::string& picture) const;
    std::string memo_cell(int field) const;
    Row read_row();
    std::vector<Shown> visible() const;
    void keep_column_visible();

    Runtime& rt_;
    Console& con_;
    WorkArea& area_;
    Environment& env_;
    int top_, left_, right_, height_;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    int cur_row_ = 0;
    int cur_col_ = 0;
    int left_col_ = 0;
    bool empty_ = false;
    std::string damaged_memo_ = "<Memo!>";
};

// damaged_memo: the cell text of a damaged memo (see set_damaged_memo_text).
void dbedit(Runtime& rt, WorkArea& area, Environment& env, int top, int left, int bottom, int right,
            const std::vector<std::string>& columns, const DbeditFunction& udf = {},
            const std::vector<std::string>& pictures = {},
            const std::vector<std::string>& headings = {},
            const std::string& damaged_memo = "<Memo!>");

}  // namespace xb
