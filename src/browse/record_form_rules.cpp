/*
 * Works out the record form's pictures, start values, page split, window edges and texts from the
 * field descriptions, without touching screen or tables. form_pages yields ranges whose end is
 * exclusive; page_layout measures one such range, and its widths then feed form_label and
 * record_marker.
 */
#include "browse/record_form_rules.h"

#include <algorithm>
#include <string_view>

#include "runtime/forms/picture.h"

namespace karteo {

namespace {

std::string upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::string form_picture(const xb::FieldInfo& f) {
    switch (f.type) {
        case 'C': {
            int width = std::min(f.length, 78);
            // Longer fields scroll within 30 columns: length 50 gives "@KS30", length 12 "@KS12".
            return "@KS" + std::to_string(width > 30 ? 30 : width);
        }
        case 'N': {
            // The point takes one place of the length: length 8 with 2 decimals gives "99999.99".
            if (f.decimals > 0)
                return std::string(static_cast<std::size_t>(std::max(0, f.length - 1 - f.decimals)), '9') + "." +
                       std::string(static_cast<std::size_t>(f.decimals), '9');
            return std::string(static_cast<std::size_t>(f.length), '9');
        }
        case 'D': return "@D";
        default: return "L";
    }
}

// Must keep step with form_picture: two columns on top of the entry's own width, so a date counts
// 2 + 10.
int form_entry_width(const xb::FieldInfo& f) {
    switch (f.type) {
        case 'C': return 2 + std::min(std::min(f.length, 78), 30);
        case 'N': return 2 + f.length;
        case 'D': return 12;
        default: return 3;
    }
}

xb::Value form_start_value(const xb::FieldInfo& f) {
    switch (f.type) {
        case 'C': return xb::Value::chr(std::string(static_cast<std::size_t>(f.length), ' '));
        case 'N': return xb::Value::number(0, f.length, f.decimals);
        case 'D': return xb::Value::date(0);
        default: return xb::Value::logical(true);
    }
}

std::string new_memo_text() { return std::string(300, ' '); }

// With ten fields a page, 23 fields give (0,10), (10,20) and (20,23); no fields give no pages, and
// anfuegen then returns at once.
std::vector<std::pair<int, int>> form_pages(int fields) {
    std::vector<std::pair<int, int>> pages;
    for (int first = 0; first < fields; first += kFormPageFields)
        pages.emplace_back(first, std::min(fields, first + kFormPageFields));
    return pages;
}

PageLayout page_layout(const std::vector<xb::FieldInfo>& fields, int first, int last, int row, int col,
                       bool relation) {
    PageLayout l;
    for (int i = first; i < last; ++i) {
        const auto& f = fields[static_cast<std::size_t>(i)];
        const int memo_text = static_cast<int>(std::string_view(kMemoRowText).size()) - 1;
        l.widest = std::max(l.widest, relation && f.type == 'M' ? memo_text : form_entry_width(f));
        l.longest = std::max(l.longest, static_cast<int>(trim_right(f.name).size()));
    }
    // Row 8 with ten fields puts the entries on rows 9 to 18 and the bottom frame on row 20.
    l.bottom = row + (last - first) + 2;
    const int width = 4 + l.widest + l.longest;
    // A window too wide for col moves left, but not past column 0.
    l.left = std::max(0, std::min(col, kFormLastColumn - width));
    l.right = l.left + width;
    return l;
}

std::string form_label(const std::string& name, int longest) {
    std::string label = upper(trim_right(name)) + ":";
    // Pads to one common width so the entries line up: with longest 6, "ORT:" grows to seven
    // characters.
    label.resize(static_cast<std::size_t>(longest + 1), ' ');
    return label;
}

std::string record_marker(long recno, const PageLayout& l) {
    std::string text = "\x10" + std::to_string(recno);
    // The longer wording needs room: widest 12 and longest 6 make 19, widest 5 and longest 6 only
    // 12.
    text += 1 + l.widest + l.longest > 15 ? ". Datensatz" : ". Satz";
    text += "\x11";
    return text;
}

}  // namespace karteo
