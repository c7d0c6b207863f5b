// Rules of the relation and append-from dialogs, free of screen access: the
// key-field rows, which tables are offered as child or as source of an
// append, the child's base name and the fields of the table saved from a
// relation.
#pragma once

#include <string>
#include <vector>

#include "app/relation_state.h"
#include "runtime/db/workspace.h"

namespace karteo {

// The fields a relation may use as key (all but memo fields).
std::vector<xb::FieldInfo> key_fields(const std::vector<xb::FieldInfo>& structure);
// A row of the key picker: the name padded to 12, 2 blanks, the type, 2
// blanks, the length and the decimals each left-aligned in 3, 2 blanks
// between them.
std::string key_row(const xb::FieldInfo& f);

// A file name that is never offered as child: one beginning with a digit
// or "$".
bool offerable_name(const std::string& file);
// The table (structure) has a field of the key's name (without regard to
// case), type, length and decimals.
bool has_key_field(const std::vector<xb::FieldInfo>& structure, const xb::FieldInfo& key);
// The directory's table names without the parent's own file (compared
// without regard to case), in directory order.
std::vector<std::string> without_file(const std::vector<std::string>& names, const std::string& own);
// The chosen file name up to its ".".
std::string base_name(const std::string& file);

// Append-from: every field name of the source occurs among the current
// table's field names (types, lengths and the other fields do not matter).
bool append_candidate(const std::vector<xb::FieldInfo>& current, const std::vector<xb::FieldInfo>& source);

// A field of the table saved from a relation: its name there, and the entry
// of the combined list whose value it takes.
struct SavedField {
    xb::FieldInfo field;
    std::string source;
};
// Parent fields keep their names; a child field gets the part after "->"
// unless the list already holds a field of exactly that name.
std::vector<SavedField> saved_fields(const std::vector<RelField>& combined);

}  // namespace karteo
