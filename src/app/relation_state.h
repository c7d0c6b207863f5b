// The combined field list of a relation: the parent's fields, then the
// child's without its key field, each named as an expression that yields it
// in the parent's area ("Kundnr", "Kunden->Name").
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/db/workspace.h"

namespace karteo {

struct RelField {
    std::string name;   // as listed: "Kundnr" or "Kunden->Name"
    char type = 'C';
    int length = 0;
    int decimals = 0;
    bool child = false;
    std::string field;  // the field's own name, upper case
};

// The first letter upper case, the rest lower case.
std::string capitalized(std::string_view name);

// _RNAME, _RTYPE, _RLEN, _RDEZ: every parent field in table order, then the
// child's fields but the key (compared without regard to case).
std::vector<RelField> combined_fields(const std::vector<xb::FieldInfo>& parent,
                                      const std::string& child_base,
                                      const std::vector<xb::FieldInfo>& child, const std::string& key);

// A column name for a table made from the combined list (the result
// table of a search, GROUPS.DBF): cut to ten characters; a name that
// taken() already holds gets a number at its end, in place of its last
// characters when it would be longer than ten.
std::string free_column_name(const std::string& name, const std::function<bool(const std::string&)>& taken);

// The entries of a table's own fields, as the lists show them without a
// relation (names upper case).
std::vector<RelField> own_fields(const std::vector<xb::FieldInfo>& structure);

}  // namespace karteo
