// KARTEO: the program's main procedure.
//
// Reads the command line (the start mode word and an optional help
// directory), sets the identity and start-mode globals, fades the palette
// out in DOS mode and runs the main loop (shell/main_loop.h). Without any
// argument it shows the usage text, waits for a key and ends. It returns
// when the main loop gives up after a recovery with Esc as the last key;
// the normal end, the exit action, travels as xb::Quit.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace karteo {

// arguments: the words after the program name, in the program's CP437.
void karteo_main(App& app, const std::vector<std::string>& arguments);

// The six lines of the usage text for the given _VERSI2.
std::vector<std::string> usage_lines(const std::string& versi2);

// _WOHELP for the arguments: the second argument plus "\", otherwise the
// current DOS directory (drive, ":\", the directory and "\" below the root).
std::string help_directory(const std::vector<std::string>& arguments,
                           const std::string& current_dos_dir);

// True when the start mode word selects DOS mode: upper-cased it begins
// with "DOS".
bool is_dos_mode(const std::string& word);

// The key-echo mode (KARTEO_KEYECHO=1): shows the code of every key and
// mouse press, one per line, until Ctrl-Q.
void key_echo(App& app);

}  // namespace karteo
