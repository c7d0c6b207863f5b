// The settings the user gives through the environment, read once at start
// and passed to the runtime and the terminal backend (which read none):
//   KARTEO_DRIVES  further DOS drives ("A=/media/floppy;D=/srv/data")
//   KARTEO_LPT1    where printer output for LPT1 goes (a path or "|command")
//   TERM           the terminal type
// and the program's notice for a terminal smaller than the screen.
#pragma once

#include "runtime/runtime.h"
#include "runtime/term/terminal_backend.h"

namespace karteo {

xb::RuntimeOptions runtime_options_from_environment();
xb::TerminalOptions terminal_options_from_environment();

}  // namespace karteo
