/*
 * Builds the field lists behind the dialogs as plain data, from one table's structure or from a
 * parent and a child, and picks column names for tables made from them. Each entry keeps the
 * listed spelling beside the upper-case field name, so a display form never has to be turned back
 * into a field. No work area is touched; callers pass the structures in.
 */
#include "app/relation_state.h"

#include <algorithm>

#include "runtime/value/cp437.h"
#include "runtime/value/text.h"

namespace karteo {

std::string capitalized(std::string_view name) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // The tables are indexed by the unsigned value, since a signed char above 127 would give a
        // negative index.
        out[i] = static_cast<char>(i == 0 ? xb::cp437_upper_table[c] : xb::cp437_lower_table[c]);
    }
    return out;
}

std::vector<RelField> combined_fields(const std::vector<xb::FieldInfo>& parent,
                                      const std::string& child_base,
                                      const std::vector<xb::FieldInfo>& child, const std::string& key) {
    std::vector<RelField> out;
    for (const auto& f : parent)
        out.push_back({capitalized(f.name), f.type, f.length, f.decimals, false, xb::upper(f.name)});
    const std::string alias = capitalized(child_base);
    const std::string upper_key = xb::upper(key);
    for (const auto& f : child) {
        if (xb::upper(f.name) == upper_key) continue;
        out.push_back({alias + "->" + capitalized(f.name), f.type, f.length, f.decimals, true, xb::upper(f.name)});
    }
    return out;
}

std::string free_column_name(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    const std::string cut = name.substr(0, 10);
    std::string out = cut;
    // The number goes onto the original cut, not onto the last try: KUNDENNUMM gives KUNDENNUM1,
    // and from 10 on two characters give way, as in KUNDENNU10.
    for (int number = 1; taken(out); ++number) {
        const std::string suffix = std::to_string(number);
        out = cut.substr(0, std::min(cut.size(), 10 - suffix.size())) + suffix;
    }
    return out;
}

std::vector<RelField> own_fields(const std::vector<xb::FieldInfo>& structure) {
    std::vector<RelField> out;
    for (const auto& f : structure)
        out.push_back({xb::upper(f.name), f.type, f.length, f.decimals, false, xb::upper(f.name)});
    return out;
}

}  // namespace karteo
