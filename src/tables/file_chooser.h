// The file chooser as the program uses it: DIRSMALL (ui/pickers.h) with the
// structure view _LOOKSTRU as its preview and DEL for its work file, when
// this run made it (a table of the user's called _TEMP1.DBF stays).
#pragma once

#include <string>

#include "app/app.h"

namespace karteo {

// See ui/pickers.h dirsmall; returns the chosen name or "".
std::string dirsmall(App& app, const std::string& mask, int top, int left, int height,
                     const std::string& boxcolour, const std::string& listcolour = "");

}  // namespace karteo
