// Grouping: GROUP_COUN, the dialog that reads a group definition (typed or
// built with the expression builder's index variant) and indexes the table
// on it into _DIR + "I_TEMP", and _COUNTGROU, which writes one record per
// group into _DIR + "GROUPS.DBF" (group value, member count, the sum of
// every numeric field), then shown in the browser.
#pragma once

#include <string>

#include "app/app.h"

namespace karteo {

bool group_coun(App& app, const std::string& colour, int top, int left, const std::string& builder_colour,
                int builder_top, int builder_left, bool is_filter);

// The caller's definition, its type letter, _MENGE and _LMENGE. The groups
// are gathered by the engine's walk over the record bytes (xb::value_runs)
// where the key's type is known before evaluation and every summed field
// can be read; otherwise, or with general, record by record through
// Values. Both give the same GROUPS.DBF.
bool _countgrou(App& app, const std::string& definition, char type, long menge, int lmenge, bool general = false);

}  // namespace karteo
