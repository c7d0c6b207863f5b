// Name and value rules of the output dialogs' checks (_CHECK cases 1 to 6),
// free of screen and file access.
//
// The export, import, text-editor and grouping dialogs name _CHECK in their
// VALID clauses (name_checks.h); the decisions are made here, the messages,
// tones, questions and file tests there. Every function is pure and total.
//
// Names are CP437 byte strings. The base refused set holds blank, "°", "~",
// "!" to "&", "(" to "-", "/", ":" to "@", "[" to "^", "`", the apostrophe
// and every code from 123 on; file names may thus hold letters, digits, "."
// and "_", masks also "*" and "?", field names letters, digits and "_".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karteo {

enum class NameSet { FileName, Mask, FieldName };

bool refused_in(NameSet set, unsigned char c);
// The value trimmed at the right holds a refused character.
bool holds_refused(NameSet set, std::string_view value);

enum class CheckVerdict {
    Accept,
    Refuse,          // refuse without a message (case 1 on Esc)
    WrongInput,      // _WRONGINPU(1)
    NeedLetter,      // _WRONGINPU(3): a field name must start with a letter
    AskOverwrite,    // the named file exists: ask " Ü^berschreiben "
    EmptyCondition,  // case 1: "Sie müssen eine Indexbedingung angeben!"
    Duplicate,       // case 5: a field defined before has this name
    TypeList,        // case 6: the five-line message of the two types
    Index,           // case 1: index the table on the definition
};

// Case 1: the grouping dialog's definition.
CheckVerdict group_definition_verdict(std::string_view value, int last_key);
// Case 2: export name without extension. exists tells whether name + ".TXT"
// is on disk (asked only for a well-formed name).
CheckVerdict export_name_verdict(std::string_view value, int last_key, bool exists);
// Case 3: file mask.
CheckVerdict mask_verdict(std::string_view value, int last_key);
// Case 4: name of a new text file.
CheckVerdict text_file_verdict(std::string_view value, int last_key, bool exists);
// Case 5: field name of import field i3 (1-based) against fields 1..i3-1 of
// names; duplicate receives the number of the field that has the name.
CheckVerdict import_field_name_verdict(std::string_view value, const std::vector<std::string>& names,
                                       int i3, int& duplicate);
// Case 6: field type of the import; "C" and "N" pass.
CheckVerdict import_field_type_verdict(std::string_view value);

// The name _CHECK case 2 looks for: value trimmed + ".TXT".
std::string export_file_of(std::string_view value);
// A well-formed name for cases 2 and 4 (before the existence test).
std::string trimmed_name(std::string_view value);

}  // namespace karteo
