/*
 * Turns a field list into text for two displays, the scrolling list and the chooser's preview. A
 * list line is one string whose parts have fixed minimum widths, so the columns line up. The
 * preview is a set of texts with positions relative to the box corner, to which the caller adds
 * its own row and column. Nothing is drawn or remembered here, so the results depend on the
 * arguments alone.
 */
#include "tables/structure_text.h"

#include <algorithm>

#include "runtime/value/cp437.h"

namespace karteo {

using namespace xb::literals;

namespace {
std::string fit(std::string s, std::size_t w) {
    s.resize(w, ' ');
    return s;
}
// The width grows to the digit count, so fit never cuts a number: 1234 in width 3 stays 1234,
// while 8 gets two blanks behind it.
std::string left_aligned(long n, int width) {
    return fit(std::to_string(n), static_cast<std::size_t>(std::max<int>(width, static_cast<int>(std::to_string(n).size()))));
}
}  // namespace

std::string right_aligned(long n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string structure_line(const FieldDesc& f, int name_width) {
    // At width 10 the type stands at offset 15, the length at 21 and the decimals at 28, beneath
    // the heading that struview writes.
    std::string line = fit(f.name, static_cast<std::size_t>(name_width));
    line += "     ";
    line += f.type;
    line += "     ";
    line += left_aligned(f.length, 3);
    line += "    ";
    line += left_aligned(f.decimals, 3);
    return line;
}

int preview_field_rows(std::size_t fields) { return static_cast<int>(std::min<std::size_t>(fields, 10)); }

std::vector<PreviewText> preview_texts(const std::vector<FieldDesc>& fields, long records) {
    std::vector<PreviewText> out;
    int n = preview_field_rows(fields.size());
    // With 12 fields n is 10, so this text lands on row 13, the bottom frame line, just below the
    // last field on row 12.
    if (fields.size() > 10) out.push_back({3 + n, 2, "Zusatzfelder..."});
    out.push_back({1, 2, std::to_string(fields.size()) + (fields.size() == 1 ? " Feld" : " Felder")});
    if (records == 0)
        out.push_back({1, 13, "        Leer"});
    else
        out.push_back({1, 16, right_aligned(records, 3) + (records == 1 ? " Satz" : " Sätze"_cp)});
    for (int i = 1; i <= n; ++i) {
        const FieldDesc& f = fields[static_cast<std::size_t>(i - 1)];
        out.push_back({2 + i, 2, f.name});
        out.push_back({2 + i, 14, std::string(1, f.type)});
        out.push_back({2 + i, 17, right_aligned(f.length, 4)});
        out.push_back({2 + i, 21, right_aligned(f.decimals, 4)});
    }
    return out;
}

}  // namespace karteo
