/*
 * Writes a field's description as a row of fixed columns and cuts the name and length out again,
 * so writer and readers must use the same name_width.
 */
#include "query/field_rows.h"

#include <cstdlib>

#include "runtime/value/cp437.h"
#include "runtime/value/text.h"

namespace karteo {

namespace {

// Also cuts what is too long, which keeps the later columns in place.
std::string left(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s.substr(0, width);
}

}  // namespace

std::string field_row(const xb::FieldInfo& f, int name_width) {
    const auto w = static_cast<std::size_t>(name_width);
    return left(xb::cp437_upper_text(f.name), w) + "  " + std::string(1, f.type) + "  " +
           left(std::to_string(f.length), 3) + "  " + left(std::to_string(f.decimals), 3);
}

std::string field_of_row(const std::string& row, int name_width) {
    return xb::alltrim(row.substr(0, static_cast<std::size_t>(name_width)));
}

int length_of_row(const std::string& row, int name_width) {
    // Skips two blanks, the type and two blanks: with name_width 12 the length starts at index 17.
    // A row that ends before it gives 0.
    const auto from = static_cast<std::size_t>(name_width) + 5;
    if (row.size() <= from) return 0;
    return std::atoi(row.substr(from, 3).c_str());
}

}  // namespace karteo
