/*
 * Supplies the wording of the filter and index dialogs and forms the name of a table's index file.
 */
#include "query/filter_rules.h"

namespace karteo {

// The texts are static, so the returned reference stays valid after the call.
const ConditionTexts& condition_texts(bool filter) {
    static const ConditionTexts filter_texts{
        "Die von Ihnen angegebene Filterbedingung ist fehlerhaft!",
        "Bitte eine neue Filterbedingung angeben!", "FILTER", "Filterbedingung:"};
    static const ConditionTexts index_texts{
        "Die von Ihnen angegebene Indexbedingung ist fehlerhaft!",
        "Bitte eine neue Indexbedingung angeben!", "INDEX", "Indexbedingung: "};
    return filter ? filter_texts : index_texts;
}

// Joined without a separator, so dir has to end in one: "DATA\" and "KUNDEN" give "DATA\I_KUNDEN".
std::string index_file_of(const std::string& dir, const std::string& alias) {
    return dir + "I_" + alias;
}

}  // namespace karteo
