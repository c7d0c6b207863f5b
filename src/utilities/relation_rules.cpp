/*
 * Decides which fields can serve as key, which files can be a child or the source of an append,
 * and how the fields of a saved relation are named. The functions work on their arguments alone
 * and keep no state, so the dialogs can call them in any order.
 */
#include "utilities/relation_rules.h"

#include <algorithm>

#include "runtime/value/text.h"

namespace karteo {

namespace {

// Text longer than the width is not cut; it would push the following columns to the right.
std::string pad(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

}  // namespace

std::vector<xb::FieldInfo> key_fields(const std::vector<xb::FieldInfo>& structure) {
    std::vector<xb::FieldInfo> out;
    for (const auto& f : structure)
        if (f.type != 'M') out.push_back(f);
    return out;
}

// The widths add up to 25 columns: 12 + 2 + 1 + 2 + 3 + 2 + 3.
std::string key_row(const xb::FieldInfo& f) {
    return pad(xb::upper(f.name), 12) + "  " + std::string(1, f.type) + "  " + pad(std::to_string(f.length), 3) +
           "  " + pad(std::to_string(f.decimals), 3);
}

bool offerable_name(const std::string& file) {
    if (file.empty()) return false;
    const char c = file[0];
    return !(c >= '0' && c <= '9') && c != '$';
}

bool has_key_field(const std::vector<xb::FieldInfo>& structure, const xb::FieldInfo& key) {
    const std::string name = xb::upper(key.name);
    return std::any_of(structure.begin(), structure.end(), [&](const xb::FieldInfo& f) {
        return xb::upper(f.name) == name && f.type == key.type && f.length == key.length &&
               f.decimals == key.decimals;
    });
}

std::vector<std::string> without_file(const std::vector<std::string>& names, const std::string& own) {
    std::vector<std::string> out;
    const std::string o = xb::upper(xb::alltrim(own));
    for (const auto& n : names)
        if (xb::upper(n) != o) out.push_back(n);
    return out;
}

// "KUNDEN.DBF" gives "KUNDEN"; a name without a point comes back whole, because substr accepts
// npos as its length.
std::string base_name(const std::string& file) {
    return file.substr(0, file.find('.'));
}

// A source without fields counts as suitable, since all_of holds for an empty list.
bool append_candidate(const std::vector<xb::FieldInfo>& current, const std::vector<xb::FieldInfo>& source) {
    return std::all_of(source.begin(), source.end(), [&](const xb::FieldInfo& s) {
        const std::string name = xb::upper(s.name);
        return std::any_of(current.begin(), current.end(),
                           [&](const xb::FieldInfo& c) { return xb::upper(c.name) == name; });
    });
}

// "KUNDEN->ORT" is saved as "ORT" unless the parent has an "ORT" of its own; then the child's
// field is left out. The key field, which both tables have, is thus stored once, from the parent.
std::vector<SavedField> saved_fields(const std::vector<RelField>& combined) {
    std::vector<SavedField> out;
    for (const auto& r : combined) {
        std::string name = r.name;
        if (r.child) {
            name = r.name.substr(r.name.find("->") + 2);
            const bool clash = std::any_of(combined.begin(), combined.end(),
                                           [&](const RelField& o) { return o.name == name; });
            if (clash) continue;
        }
        // The source keeps the full name with "->", because _newdatei resolves it to the right
        // area by that name.
        out.push_back({{xb::upper(name), r.type, r.length, r.decimals, 0}, r.name});
    }
    return out;
}

}  // namespace karteo
