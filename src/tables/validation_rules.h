// Validation rules: the decisions of the form-field checks _VALI cases 1 to
// 6, free of screen and file access.
//
// The dialogs' VALID clauses (validation.h) call these to decide whether an
// entry passes; the interactive parts (messages, tones, drive and directory
// changes) are done by the callers. Every function here is pure and total:
// any byte string is a legal argument, nothing throws.
//
// Names are CP437 byte strings. Field names allow only letters A-Z, digits
// and "_" (control codes pass, since they cannot be typed); table names also
// allow ".". Umlauts, "ß", "°" and every other code from 123 on are refused.
#pragma once

#include <string>
#include <string_view>

namespace karteo {

// Code refused in a field name (structure editor, case 1).
bool refused_in_field_name(unsigned char c);
// Code refused in a table name (table-name dialog, case 5): as above, but
// "." is allowed.
bool refused_in_table_name(unsigned char c);

// The six cursor keys that leave a structure cell without checking it
// (_CURTASTE: Up, Down, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn).
bool is_structure_cursor_key(int key);


// Outcome of a structure-cell check before any table lookup.
enum class CellVerdict {
    Accept,        // the cell may be left
    WrongInput,    // _WRONGINPU(1): "Ihre Eingabe ist nicht korrekt!"
    CheckDuplicate // case 1 only: the name is well formed; look for another row
};

// Case 1, field name. rows: rows of the structure table.
CellVerdict field_name_verdict(std::string_view entry, int last_key, int rows);
// Case 2, type letter (C N D L M).
CellVerdict field_type_verdict(std::string_view entry, int last_key);
// Case 3, length: positive; no upper limit.
CellVerdict field_length_verdict(double value, int last_key);
// Case 4, decimals against the row's length: 0, or at most length - 2.
CellVerdict field_decimals_verdict(double value, double length, int last_key);

// Case 5: the entry split as the table-name check reads it.
struct TableNameParts {
    std::string name;       // trimmed, upper case
    bool has_drive = false; // second character is ':'
    char drive = 0;         // the drive letter when has_drive
    bool has_dir = false;   // a directory part was given (text before the last '\')
    std::string dir;        // directory part, drive letter and colon removed;
                            // "\" alone stands for the root
};
TableNameParts split_table_name(std::string_view entry);

enum class TableNameVerdict {
    WrongInput,  // _WRONGINPU(1)
    Check,       // well formed; `file` is the name to look for on disk
};
// Steps 4 to 6 of case 5 (after the drive and directory tests): the name's
// characters and form. file receives the name with ".DBF" added when the
// entry has no dot.
TableNameVerdict table_name_verdict(const std::string& upper_name, std::string& file);

// Case 6: the directory entry. drive is the first character of the trimmed
// entry, path the part from the third character on ("" for "C:" alone, which
// changes no directory).
struct DirectoryEntry {
    std::string trimmed;
    char drive = 0;
    std::string path;
    bool change_dir = false;  // false: a drive letter and colon alone
};
DirectoryEntry split_directory_entry(std::string_view entry);
// _DIR after an accepted directory entry: the trimmed entry with "\" appended
// unless it already ends in one.
std::string dir_prefix_of(const std::string& trimmed);

}  // namespace karteo
