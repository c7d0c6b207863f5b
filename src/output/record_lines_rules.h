// The record loop the list and the ASCII export share: one data line per
// record of the current area that is not marked as deleted, in its order
// and filter, then the dash, sums and dash lines when sums are asked for.
// A column's value comes from the area its source names: the current area
// for its own fields, the child's area for a relation's child field, where
// the relation has put the record the parent's key points at (the blank
// record when there is none), so the value is what the expression
// "alias->field" gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/list_print_rules.h"
#include "runtime/db/workspace.h"
#include "runtime/runtime.h"

namespace karteo {

// Where a column's value is read. index -1: no such field (the column
// stays blank).
struct ColumnSource {
    xb::WorkArea* area = nullptr;
    int index = -1;
};

// What the body is written to.
struct BodyOut {
    std::function<void(std::string_view line)> record;
    std::function<void(const std::string& dashes, const std::string& sums)> sums;
};

// Goes through `area` from its first record and hands each data line on.
// Moving and reading go through the runtime's error handlers.
void for_each_data_line(xb::Runtime& rt, xb::WorkArea& area, const std::vector<ColumnSource>& sources,
                        DataLine& line, const std::function<void(std::string_view)>& emit);

// The data lines, then (with sums) a line of "-" as long as a data line,
// the sums line and the dashes again.
void write_body(xb::Runtime& rt, xb::WorkArea& area, const std::vector<ColumnSource>& sources,
                const std::vector<ListColumn>& cols, const LineLayout& layout, bool sums, const BodyOut& out);

}  // namespace karteo
