// The main loop with its recovery point, the (re)initialisation of the
// whole program state and screen, and the row redraws of SETUP.
//
// Main loop: each pass opens a recovery point, runs INITIALIZE, binds Alt-X
// to the exit question and then calls MENUECREAT for ever. A BREAK (or a
// run-time error, which goes to its handler first) lands at the recovery
// point: all tables are closed, FREIGABE resets the enabling, and the
// program is initialised again -- or ends when the last key was Esc.
#pragma once

#include "app/app.h"

namespace karteo {

// Returns when a recovery found Esc as the last key; the exit action ends
// the program with xb::Quit instead. The menu actions are registered
// (register_menu_actions) by the caller, once at start.
void main_loop(App& app);
void initialize(App& app);
void setup(App& app);

}  // namespace karteo
