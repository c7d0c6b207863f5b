// Rules of the searches, the delete and recall dialog and the replace
// dialog, free of screen and file access: their texts, the geometry of the
// field list and the input window of the index and phonetic searches, the
// continuation conditions, and the decisions of the replace dialog's three
// lines.
#pragma once

#include <string>
#include <vector>

#include "app/relation_state.h"
#include "runtime/db/workspace.h"

namespace karteo {

// ---- searches ---------------------------------------------------------------

// Fields the index search (types C, N, D) or the phonetic search (C only)
// can pick.
bool search_selectable(char type, bool phonetic);

// The field list of the index and phonetic searches below the open
// pull-down: top row z2, reference column s2 (names 21 wide).
struct SearchListGeometry {
    int z2 = 7, s2 = 45;
    bool relation = false;  // the combined list: 9 columns wider
    int top() const { return z2; }
    int left() const { return s2 - 5; }
    int bottom() const { return z2 + 6; }
    int right() const { return s2 + (relation ? 42 : 33); }
    int arrow_row() const { return z2 + 3; }
    int list_top() const { return z2 + 1; }
    int list_left() const { return s2 - 3; }
    int list_bottom() const { return z2 + 4; }
    int list_right() const { return s2 + (relation ? 38 : 29); }
    // The combined list's wider window under the rightmost headings would
    // pass column 79: it moves left by as much.
    void keep_on_screen() {
        if (right() > 79) s2 -= right() - 79;
    }
};
inline constexpr int search_name_width = 21;

// The input window of the index and phonetic searches for a field: the
// picture (GET_PIC of the field, "@S45" when it scrolls wider than 45),
// the visible width and the window's left column, moved right by half of
// (45 - width) for a field shown narrower than 44.
struct SearchInput {
    std::string picture;
    int width = 0;
    int left = 0;
    int right() const { return left + width + 20; }
};
// century: SET CENTURY, which makes a date's text 10 characters long.
SearchInput search_input(const xb::FieldInfo& field, int s1, bool century);
// Characters of the search input (_SUCH): the field length; for a date
// field the length of its text, so that a four-digit year fits.
int search_input_length(const xb::FieldInfo& field, bool century);

// "'" around a character or date value, nothing around a number (_HOCH).
std::string search_quote(char type);
// _SUCH1: field + " = " (index search) or "SOUNDEX(" + field + ") = ".
std::string continuation_start(const std::string& field, bool phonetic);
// The index search's continuation condition: _SUCH1 + the input as typed
// (padded to the field length) framed by _HOCH; a date field is compared
// with the typed text converted to a date.
std::string index_continuation(const std::string& field, char type, const std::string& typed, int length);
// The phonetic search's: _SUCH1 followed by the input's code in double quotes.
std::string phonetic_continuation(const std::string& field, const std::string& code);

// A field of the result table for a field of the relation's combined list:
// "_" + the part after "->" for a field of the related table, the name
// itself otherwise.
std::string result_field_name(const std::string& listed);
// The result table's fields under a relation, one per entry of the combined
// list in its order: result_field_name in upper case with the entry's type,
// length and decimals. A name longer than ten characters ("_" + a
// ten-letter child field) is cut to ten, and one that an earlier field
// already has ("_NAME" of the parent and of the child, two long names cut
// alike) gets a number at its end (free_column_name), so that the table can
// be created and every field keeps its own column.
std::vector<xb::FieldInfo> result_structure(const std::vector<RelField>& combined);

// ---- delete and recall --------------------------------------------------------

struct DeleteTexts {
    std::string error1, error2, label, empty_table, success2;
};
// recall = false: delete (_IFART 2); true: recall (3). CP437 texts.
const DeleteTexts& delete_texts(bool recall);

// ---- replace ---------------------------------------------------------------------

// Which of the replace dialog's lines the cursor stands on (row - _Z1).
enum class ReplaceLine { field = 1, value = 2, restriction = 3 };

// What _VALI case 9 does for the line being left, before any table access.
enum class ReplaceVerdict {
    accept,         // leave the line (Up, or nothing to do)
    refuse,         // a key other than Enter: stay
    end_read,       // Esc: CLEAR GETS, stay
    no_field,       // "Sie müssen einen gültigen Feldnamen angeben!"
    no_value,       // "Sie müssen angeben, mit was ..."
    replace,        // the restriction line with name and value: check the name, replace
};
ReplaceVerdict replace_verdict(int last_key, ReplaceLine line, const std::string& field,
                               const std::string& value);

// The four lines shown when an expression fails (CP437).
const std::vector<std::string>& replace_error_lines();

// Whether name (trimmed, upper case) is one of the fields (exact comparison).
bool is_field_of(const std::vector<xb::FieldInfo>& fields, const std::string& name);

}  // namespace karteo
