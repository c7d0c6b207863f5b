// The settings the user gives through the environment, read once at start
// and passed to the runtime and the terminal backend (which read none):
//   KARTEO_DRIVES  further DOS drives ("A=/media/floppy;D=/srv/data")
//   KARTEO_LPT1    where printer output for LPT1 goes (a path or "|command")
//   TERM           the terminal type
//   KARTEO_CODEPAGE       the code page of tables whose byte 29 names none,
//                         and of new tables made from nothing (437 default)
//   KARTEO_TEXT_CODEPAGE  the code page of text files, or UTF-8 (437 default)
// and the program's notice for a terminal smaller than the screen.
#pragma once

#include "runtime/runtime.h"
#include "runtime/term/terminal_backend.h"

namespace karteo {

xb::RuntimeOptions runtime_options_from_environment();
// The two code page settings from their values (nullptr when unset): unset
// or a name that is not a known code page leaves CP437.
void read_code_pages(xb::RuntimeOptions& options, const char* table, const char* text);
xb::TerminalOptions terminal_options_from_environment();

}  // namespace karteo
