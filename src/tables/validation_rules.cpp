/*
 * Decides whether entries typed into forms may stand, from the text, the last key and a few
 * numbers alone. The structure cells answer with a verdict, and a cursor key can release a cell
 * whose content is not complete. A table name goes through two steps: it is split into drive and
 * directory, then its characters are judged and the file name is formed.
 */
#include "tables/validation_rules.h"
#include "runtime/console/keys.h"
#include "runtime/value/text.h"

#include <cmath>

namespace karteo {

bool refused_in_field_name(unsigned char c) {
    // The gaps between the ranges are what passes: codes below 32, digits 48 to 57, A to Z, the
    // underscore 95 and a to z.
    return (c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 ||
           c >= 123;
}

bool refused_in_table_name(unsigned char c) { return c != '.' && refused_in_field_name(c); }

bool is_structure_cursor_key(int key) {
    switch (key) {
        case xb::key::up:
        case xb::key::down:
        case xb::key::pgup:
        case xb::key::pgdn:
        case xb::key::ctrl_pgup:
        case xb::key::ctrl_pgdn: return true;
        default: return false;
    }
}

CellVerdict field_name_verdict(std::string_view entry, int last_key, int rows) {
    // Tested before the name is read, so a cursor key leaves even a malformed name as long as the
    // table has more than one row.
    if (is_structure_cursor_key(last_key) && rows > 1) return CellVerdict::Accept;
    std::string name = xb::trim(entry);
    for (unsigned char c : name)
        if (refused_in_field_name(c)) return CellVerdict::WrongInput;
    if (name.empty()) return CellVerdict::WrongInput;
    unsigned char first = static_cast<unsigned char>(name[0]);
    if ((first >= '0' && first <= '9') || first == '_') return CellVerdict::WrongInput;
    return CellVerdict::CheckDuplicate;
}

CellVerdict field_type_verdict(std::string_view entry, int last_key) {
    std::string t = xb::alltrim(entry);
    if (is_structure_cursor_key(last_key) && t.empty()) return CellVerdict::Accept;
    if (t.size() != 1) return CellVerdict::WrongInput;
    switch (t[0]) {
        case 'C': case 'N': case 'D': case 'L': case 'M': return CellVerdict::Accept;
        default: return CellVerdict::WrongInput;
    }
}

CellVerdict field_length_verdict(double value, int last_key) {
    if (value <= 0) return is_structure_cursor_key(last_key) ? CellVerdict::Accept : CellVerdict::WrongInput;
    return CellVerdict::Accept;
}

CellVerdict field_decimals_verdict(double value, double length, int last_key) {
    if (is_structure_cursor_key(last_key) && value <= 0) return CellVerdict::Accept;
    if (value < 0) return CellVerdict::WrongInput;
    // One place goes to the point and at least one must remain: length 5 with 3 decimals leaves 1
    // and passes, with 4 it leaves 0 and is refused.
    if (value > 0 && length - 1 - value <= 0) return CellVerdict::WrongInput;
    return CellVerdict::Accept;
}

TableNameParts split_table_name(std::string_view entry) {
    TableNameParts p;
    p.name = xb::upper(xb::alltrim(entry));
    const std::string& n = p.name;
    std::size_t last = n.rfind('\\');
    std::string dir;
    if (last != std::string::npos) {
        // A lone backslash is kept, so C:\KUNDEN gives dir "\" once the drive is cut off, while
        // C:\DATA\KUNDEN gives "\DATA".
        bool only_one = n.find('\\') == last;
        dir = n.substr(0, only_one ? last + 1 : last);
        p.has_dir = true;
    }
    if (n.size() >= 2 && n[1] == ':') {
        p.has_drive = true;
        p.drive = n[0];
        if (dir.size() >= 2 && dir[1] == ':') dir.erase(0, 2);
    }
    p.dir = dir;
    return p;
}

// Colon and backslash are among the refused codes, so a name still carrying its drive or directory
// fails. file is written only on Check.
TableNameVerdict table_name_verdict(const std::string& upper_name, std::string& file) {
    for (unsigned char c : upper_name)
        if (refused_in_table_name(c)) return TableNameVerdict::WrongInput;
    if (upper_name.empty() || upper_name.find(' ') != std::string::npos || upper_name[0] == '.')
        return TableNameVerdict::WrongInput;
    file = upper_name;
    if (file.find('.') == std::string::npos) file += ".DBF";
    return TableNameVerdict::Check;
}

DirectoryEntry split_directory_entry(std::string_view entry) {
    DirectoryEntry d;
    d.trimmed = xb::alltrim(entry);
    if (!d.trimmed.empty()) d.drive = d.trimmed[0];
    // C:\DATA gives the path \DATA; two characters or fewer leave path empty.
    if (d.trimmed.size() >= 3) {
        d.change_dir = true;
        d.path = d.trimmed.substr(2);
    }
    return d;
}

std::string dir_prefix_of(const std::string& trimmed) {
    if (!trimmed.empty() && trimmed.back() == '\\') return trimmed;
    return trimmed + "\\";
}

}  // namespace karteo
