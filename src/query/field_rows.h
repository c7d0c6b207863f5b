// The field rows of the query pickers (sort field list, builder field
// picker): name, type, length and decimals in fixed columns.
#pragma once

#include <string>
#include <vector>

#include "runtime/db/workspace.h"

namespace karteo {

// Name (upper case) left-justified in name_width, 2 blanks, the type, 2
// blanks, the length in 3, 2 blanks, the decimals in 3.
std::string field_row(const xb::FieldInfo& f, int name_width = 12);
// Text of the row's first name_width characters, left- and right-trimmed.
std::string field_of_row(const std::string& row, int name_width = 12);
// The value of the row's length column (characters name_width + 6 .. + 8).
int length_of_row(const std::string& row, int name_width = 12);

}  // namespace karteo
