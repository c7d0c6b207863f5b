/*
 * Judges typed names, masks and types and answers with a verdict, leaving messages and disk access
 * to the caller. The name checks follow one path: drop the padding at the right, look for refused
 * characters, then test the form. Where the last key is passed in, Esc is decided before the value
 * is looked at. Nothing is kept between calls.
 */
#include "output/name_checks_rules.h"
#include "runtime/console/keys.h"

namespace karteo {

namespace {

namespace key = xb::key;


// Only trailing blanks go; leading and inner ones stay and are refused later. An all-blank value
// becomes "".
std::string trim_right_of(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

// An empty value counts as blank too.
bool blank_only(std::string_view s) {
    for (char c : s)
        if (c != ' ') return false;
    return true;
}

}  // namespace

// The exceptions of a set must come before the common list: "*" and "?" stand in that list and
// would otherwise be refused in masks, while "." is missing from it and is refused for field names
// only.
bool refused_in(NameSet set, unsigned char c) {
    if (set == NameSet::Mask && (c == '*' || c == '?')) return false;
    if (set == NameSet::FieldName && c == '.') return true;
    if (c >= 123) return true;  // braces, bar, tilde, DEL, the upper half (248 included)
    switch (c) {
        case ' ': case '!': case '"': case '#': case '$': case '%': case '&': case '\'':
        case '(': case ')': case '*': case '+': case ',': case '-': case '/':
        case ':': case ';': case '<': case '=': case '>': case '?': case '@':
        case '[': case '\\': case ']': case '^': case '`':
            return true;
        default: return false;
    }
}

bool holds_refused(NameSet set, std::string_view value) {
    // Without the trimming, the padding of a short entry would be refused as blanks: "A.TXT   "
    // passes, "A B.TXT" does not.
    for (char c : trim_right_of(value))
        if (refused_in(set, static_cast<unsigned char>(c))) return true;
    return false;
}

std::string trimmed_name(std::string_view value) { return trim_right_of(value); }
// The extension is always appended, even after a point: "A.B" gives "A.B.TXT".
std::string export_file_of(std::string_view value) { return trim_right_of(value) + ".TXT"; }

CheckVerdict group_definition_verdict(std::string_view value, int last_key) {
    // Here Esc refuses, where the file name checks accept it, so no index is built on leaving.
    if (last_key == key::esc) return CheckVerdict::Refuse;
    if (blank_only(value)) return CheckVerdict::EmptyCondition;
    return CheckVerdict::Index;
}

CheckVerdict export_name_verdict(std::string_view value, int last_key, bool exists) {
    if (last_key == key::esc) return CheckVerdict::Accept;
    if (holds_refused(NameSet::FileName, value)) return CheckVerdict::WrongInput;
    std::string name = trim_right_of(value);
    if (name.empty() || name.find(' ') != std::string::npos) return CheckVerdict::WrongInput;
    // exists counts only for a well-formed name; a bad one is WrongInput either way.
    return exists ? CheckVerdict::AskOverwrite : CheckVerdict::Accept;
}

CheckVerdict mask_verdict(std::string_view value, int last_key) {
    if (last_key == key::esc) return CheckVerdict::Accept;
    if (holds_refused(NameSet::Mask, value)) return CheckVerdict::WrongInput;
    std::string mask = trim_right_of(value);
    // A mask needs a point: "*.TXT" passes, "*" alone does not.
    if (mask.empty() || mask.find(' ') != std::string::npos || mask.find('.') == std::string::npos)
        return CheckVerdict::WrongInput;
    return CheckVerdict::Accept;
}

CheckVerdict text_file_verdict(std::string_view value, int last_key, bool exists) {
    if (last_key == key::esc) return CheckVerdict::Accept;
    if (holds_refused(NameSet::FileName, value)) return CheckVerdict::WrongInput;
    std::string name = trim_right_of(value);
    // The extension is typed by the user here, so the point is required: "BRIEF.TXT" passes,
    // "BRIEF" is WrongInput.
    if (name.empty() || name.find(' ') != std::string::npos || name.find('.') == std::string::npos)
        return CheckVerdict::WrongInput;
    return exists ? CheckVerdict::AskOverwrite : CheckVerdict::Accept;
}

CheckVerdict import_field_name_verdict(std::string_view value, const std::vector<std::string>& names,
                                       int i3, int& duplicate) {
    duplicate = 0;
    std::string name = trim_right_of(value);
    // Comes before the general test, because digits are allowed there and a quote would give the
    // other message: "1ABC" is NeedLetter, "ABC1" passes.
    if (!name.empty() && ((name[0] >= '0' && name[0] <= '9') || name[0] == '"')) return CheckVerdict::NeedLetter;
    if (holds_refused(NameSet::FieldName, name)) return CheckVerdict::WrongInput;
    if (name.empty()) return CheckVerdict::WrongInput;
    // Stops before i3, so a field is not compared with itself: i3 = 3 looks at fields 1 and 2. The
    // size test covers a list shorter than that. Upper and lower case count as different.
    for (int i = 1; i < i3 && i <= static_cast<int>(names.size()); ++i)
        if (trim_right_of(names[static_cast<std::size_t>(i - 1)]) == name) {
            duplicate = i;
            return CheckVerdict::Duplicate;
        }
    return CheckVerdict::Accept;
}

CheckVerdict import_field_type_verdict(std::string_view value) {
    std::string t = trim_right_of(value);
    // Either case passes and trailing blanks are ignored; an empty value or " N" gets the type
    // list.
    if (t == "N" || t == "n" || t == "C" || t == "c") return CheckVerdict::Accept;
    return CheckVerdict::TypeList;
}

}  // namespace karteo
