/*
 * Compares file names as trimmed, upper-case text, so that case and surrounding blanks do not
 * matter. An empty table name or alias matches nothing.
 */
#include "tables/file_actions_rules.h"
#include "runtime/value/text.h"

#include "tables/validation_rules.h"

namespace karteo {

namespace {

std::string as_table_file(std::string_view name) {
    std::string n = xb::upper(xb::alltrim(name));
    // " kunden " becomes "KUNDEN.DBF", while "a.txt" keeps its own extension as "A.TXT".
    if (n.find('.') == std::string::npos) n += ".DBF";
    return n;
}

}  // namespace

bool names_same_table(std::string_view typed, std::string_view dateiname) {
    if (xb::alltrim(dateiname).empty()) return false;
    return as_table_file(typed) == as_table_file(dateiname);
}

bool is_open_table_file(std::string_view picked, std::string_view alias) {
    if (xb::alltrim(alias).empty()) return false;
    return xb::upper(xb::alltrim(picked)) == xb::upper(xb::alltrim(alias)) + ".DBF";
}

}  // namespace karteo
