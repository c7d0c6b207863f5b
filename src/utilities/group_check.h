// SEAM: the acceptance of a group definition (_CHECK case 1) belongs to
// output/name_checks (another branch). Until that is on main this minimal
// version carries the same behaviour for the group dialog; replace the
// call in grouping.cpp by _check(app, 1, value, ctx) when it lands.
#pragma once

#include <string>

#include "app/app.h"

namespace karteo {

// Esc refuses; an empty definition is reported and refused; a drive that
// cannot be written refuses; otherwise the table is indexed on the trimmed
// definition into _DIR + "I_TEMP" (with the progress box, the index
// active, the pointer on the first record), type receives TYPE(definition)
// and filterok is set. An engine error (syntax, unknown name, a type that
// cannot be indexed) propagates to the dialog's recovery point.
bool group_definition_check(App& app, const std::string& definition, char& type, bool& filterok);

}  // namespace karteo
