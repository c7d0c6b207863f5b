/*
 * Turns computed values into the texts and column definitions that the statistics and the grouping
 * show or store. Numbers without a useful width pass through default_number, so that group_length
 * and group_text agree on their form. group_columns lays out the result table from the source
 * fields, and widen_to_fit corrects a column once its extreme values are known.
 */
#include "utilities/statistics_rules.h"

#include <algorithm>

#include "runtime/value/text.h"

namespace karteo {

std::vector<RelField> numeric_fields(const std::vector<RelField>& list) {
    std::vector<RelField> out;
    for (const auto& f : list)
        if (f.type == 'N') out.push_back(f);
    return out;
}

std::vector<std::string> statistic_texts(const xb::Value& sum, const xb::Value& mean, long count) {
    std::vector<std::string> t{"SUMME:      " + xb::alltrim(xb::str_default(sum)),
                               "MITTELWERT: " + xb::alltrim(xb::str_default(mean)),
                               "ANZAHL:     " + xb::alltrim(xb::str_default(xb::Value::number(static_cast<double>(count))))};
    std::size_t width = 0;
    for (const auto& s : t) width = std::max(width, s.size());
    // Equal lengths keep the three lines aligned under each other in the notice box.
    for (auto& s : t) s.resize(width, ' ');
    return t;
}

// A value that is not numeric also gives 0, so the text conversion receives a number in each case.
xb::Value mean_of(const xb::Value& average, long count) {
    if (count <= 0 || average.type() != xb::Type::N) return xb::Value::number(0);
    return average;
}

namespace {

// STR() without length of a computed number: 10 places before the point,
// the value's decimals after it (a field's own width does not count).
xb::Value default_number(const xb::Value& v) {
    const int dec = v.type() == xb::Type::N ? std::max(0, v.decimals()) : 0;
    const double n = v.type() == xb::Type::N ? v.number_value() : 0;
    // With decimals the width is ten places, the point and the decimals: 2 decimals give 13.
    // Without them the point is dropped as well.
    return dec > 0 ? xb::Value::number(n, 11 + dec, dec) : xb::Value::number(n, 10, 0);
}

}  // namespace

int group_length(char type, const xb::Value& first) {
    switch (type) {
        case 'N': return static_cast<int>(xb::str_default(default_number(first)).size());
        // A first value that is not text gives 0, the same answer as for a type that cannot be
        // grouped.
        case 'C': return first.type() == xb::Type::C ? static_cast<int>(first.text().size()) : 0;
        case 'D': return 10;
        case 'L': return 1;
        default: return 0;
    }
}

std::string group_text(const xb::Value& v, const xb::Settings& settings) {
    switch (v.type()) {
        case xb::Type::N: return xb::alltrim(xb::str_default(default_number(v)));
        case xb::Type::D: return xb::dtoc(v.julian(), settings);
        case xb::Type::L: return v.logical_value() ? "T" : "F";
        case xb::Type::C: return v.text();
        default: return "";
    }
}

std::vector<xb::FieldInfo> group_columns(int group_len, const std::vector<RelField>& numeric) {
    std::vector<xb::FieldInfo> out{{"_GRUPPE_", 'C', group_len, 0, 0}, {"_MEMBERS_", 'N', 7, 0, 0}};
    // Looks at the columns collected so far, the two fixed ones included, so each new name is
    // checked against those before it.
    auto taken = [&](const std::string& n) {
        return std::any_of(out.begin(), out.end(), [&](const xb::FieldInfo& f) { return f.name == n; });
    };
    for (const auto& f : numeric) {
        const std::string name = free_column_name(f.child ? "R" + f.field : xb::upper(f.field), taken);
        // Four more places leave room for sums: a field of 8 with 2 decimals becomes 12 with 2.
        out.push_back({name, 'N', f.length + 4, f.decimals, 0});
    }
    return out;
}

// The trimmed text includes sign and point, so the smallest value can be the longer one: with 2
// decimals, 100.00 needs 6 places and -1000.00 needs 8. A column of length 7 then becomes 8.
void widen_to_fit(xb::FieldInfo& column, double largest, double smallest) {
    auto width = [&](double v) {
        return static_cast<int>(xb::alltrim(xb::format_number(v, 30, column.decimals)).size());
    };
    const int needed = std::max(width(largest), width(smallest));
    if (needed > column.length) column.length = std::min(needed, 30);
}

}  // namespace karteo
