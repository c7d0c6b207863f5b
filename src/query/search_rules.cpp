/*
 * Turns a picked field, a typed value or a pressed key into plain data for the dialogs: condition
 * texts, the layout of an input field, a table structure or a verdict. The functions work from
 * their arguments alone and keep nothing between calls except constant texts, so they can be
 * called in any order. Both continuation builders start from the same prefix function, and the
 * window layout takes its width from the input length rule.
 */
#include "query/search_rules.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/console/keys.h"
#include "runtime/forms/picture.h"
#include "runtime/value/cp437.h"
#include "runtime/value/text.h"

namespace karteo {

using namespace xb::literals;

bool search_selectable(char type, bool phonetic) {
    if (phonetic) return type == 'C';
    return type == 'C' || type == 'N' || type == 'D';
}

namespace {

// The scroll width of a "@...S<n>" picture, 0 when it has none.
int scroll_width(const std::string& picture) {
    // Reads the digits after the first S in either case: "@S60" gives 60. An S without digits
    // after it gives 0, the same as no S.
    if (picture.empty() || picture[0] != '@') return 0;
    const std::size_t s = picture.find_first_of("Ss");
    if (s == std::string::npos) return 0;
    return std::atoi(picture.c_str() + s + 1);
}

}  // namespace

int search_input_length(const xb::FieldInfo& field, bool century) {
    if (field.type == 'D') return century ? 10 : 8;
    return field.length;
}

SearchInput search_input(const xb::FieldInfo& field, int s1, bool century) {
    SearchInput in;
    in.picture = xb::get_pic(field.type, field.length, field.decimals,
                             xb::Value::number(0, field.length, field.decimals));
    in.width = search_input_length(field, century);
    // Exactly 45 still keeps its own picture; only a wider scroll is cut to 45 visible columns.
    if (scroll_width(in.picture) > 45) {
        in.picture = "@S45";
        in.width = 45;
    }
    in.left = s1;
    // A field 10 wide moves right by (45 - 10) / 2 = 17 columns. Width 44 would give 0 by integer
    // division, so the limit loses nothing.
    if (in.width < 44) in.left += (45 - in.width) / 2;
    return in;
}

std::string search_quote(char type) { return type == 'C' || type == 'D' ? "'" : ""; }

std::string continuation_start(const std::string& field, bool phonetic) {
    const std::string name = xb::alltrim(field);
    return phonetic ? "SOUNDEX(" + name + ") = " : name + " = ";
}

std::string index_continuation(const std::string& field, char type, const std::string& typed, int length) {
    std::string value = typed;
    // Pads or cuts the text to exactly length characters; a length of 0 or less leaves it as
    // typed. "Abc" in a C field NAME of length 5 ends as NAME = 'Abc  '.
    if (length > 0) value.resize(static_cast<std::size_t>(length), ' ');
    const std::string q = search_quote(type);
    // A date field equals a date, never a text: the typed text converted.
    if (type == 'D') return continuation_start(field, false) + "CTOD(" + q + value + q + ")";
    return continuation_start(field, false) + q + value + q;
}

std::string phonetic_continuation(const std::string& field, const std::string& code) {
    return continuation_start(field, true) + "\"" + code + "\"";
}

std::string result_field_name(const std::string& listed) {
    // "KUNDEN->NAME" becomes "_NAME": the +2 skips the arrow itself, and the alias is dropped.
    const std::size_t arrow = listed.find("->");
    if (arrow == std::string::npos) return listed;
    return "_" + listed.substr(arrow + 2);
}

std::vector<xb::FieldInfo> result_structure(const std::vector<RelField>& combined) {
    std::vector<xb::FieldInfo> out;
    // Looks at out by reference, so it sees the fields added so far and a name can only clash with
    // an earlier one. Names are stored in upper case, which the exact comparison relies on.
    auto taken = [&](const std::string& n) {
        return std::any_of(out.begin(), out.end(), [&](const xb::FieldInfo& f) { return f.name == n; });
    };
    // The order must stay that of the combined list: SearchResult fills its sources from the same
    // list and copies field i from source i.
    for (const auto& f : combined)
        out.push_back({free_column_name(xb::cp437_upper_text(result_field_name(f.name)), taken), f.type, f.length, f.decimals, 0});
    return out;
}

const DeleteTexts& delete_texts(bool recall) {
    // The initialisers follow the member order of DeleteTexts: error1, error2, label, empty_table,
    // success2. Both sets live until the program ends, so the returned reference stays valid.
    static const DeleteTexts del{"Die von Ihnen angegebene Löschbedingung ist fehlerhaft!"_cp,
                                 "Bitte eine neue Löschbedingung angeben!"_cp, "Löschbedingung: "_cp,
                                 "Ein Löschen von Datensätzen ist daher sinnlos!"_cp,
                                 "erfüllen, wurden nun erfolgreich gelöscht!"_cp};
    static const DeleteTexts rec{"Die von Ihnen angegebene Wiederherstellungsbedingung ist fehlerhaft!",
                                 "Bitte eine neue Wiederherstellungsbedingung angeben!", "Recallbedingung:",
                                 "Ein Wiederherstellen von Datensätzen ist daher sinnlos!"_cp,
                                 "erfüllen, wurden nun erfolgreich widerhergestellt!"_cp};
    return recall ? rec : del;
}

ReplaceVerdict replace_verdict(int last_key, ReplaceLine line, const std::string& field,
                               const std::string& value) {
    // The key decides before the contents do, so Up and Esc work even on empty lines.
    if (last_key == xb::key::up) return ReplaceVerdict::accept;
    if (last_key == xb::key::esc) return ReplaceVerdict::end_read;
    if (last_key != xb::key::enter) return ReplaceVerdict::refuse;
    // Checked on whichever line Enter leaves, and before the value, so with both empty the missing
    // field name is reported.
    if (xb::alltrim(field).empty()) return ReplaceVerdict::no_field;
    // An empty value is an error only on its own line; on the restriction line it gives accept, so
    // no replace starts.
    if (xb::alltrim(value).empty())
        return line == ReplaceLine::value ? ReplaceVerdict::no_value : ReplaceVerdict::accept;
    if (line == ReplaceLine::value) return ReplaceVerdict::accept;
    if (line == ReplaceLine::restriction) return ReplaceVerdict::replace;
    return ReplaceVerdict::accept;
}

const std::vector<std::string>& replace_error_lines() {
    static const std::vector<std::string> lines{"Die von Ihnen angegebene Bedingung für das"_cp,
                                                "Ersetzen von Feldinhalten ist fehlerhaft bzw. paßt"_cp,
                                                "nicht vollständig in das entsprechende Feld!"_cp,
                                                "Ebenso möglich: Division durch Null!"_cp};
    return lines;
}

bool is_field_of(const std::vector<xb::FieldInfo>& fields, const std::string& name) {
    // Blanks and case count here, so the name must already be normalised; an empty field list
    // gives false.
    for (const auto& f : fields)
        if (f.name == name) return true;
    return false;
}

}  // namespace karteo
