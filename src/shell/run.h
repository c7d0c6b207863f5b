// The program's one entry point: karteo::run(arguments, backend).
//
// main() calls it with the terminal backend, the scenario tests with the
// headless one. arguments are the command-line words after the program's
// name. run returns the exit status: QUIT (xb::Quit) ends with its status,
// a normal end with 0. It never lets an exception escape; an unexpected one
// is reported on stderr and gives status 1.
#pragma once

#include <string>
#include <vector>

#include "runtime/console/backend.h"

namespace karteo {

int run(const std::vector<std::string>& arguments, xb::Backend& backend);

}  // namespace karteo
