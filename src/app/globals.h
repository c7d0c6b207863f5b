// The program's global variables (struct Globals), one header per subsystem.
//
// Every member keeps the name of the program's global variable in lower
// case. Arrays are 1-based as in the program (app/array.h). KARTEO sets
// identity and start mode from the command line; INITIALIZE fills the rest.
// All members live for the whole run; nothing is shared between App objects.
//
// The subsystem states are base subobjects, so a variable is reached by its
// own name (g._hmenwahl) while each subsystem's header says what it owns;
// a new subsystem adds its state header here.
#pragma once

#include "app/colour_state.h"
#include "app/error_state.h"
#include "app/layout_state.h"
#include "app/menu_state.h"
#include "app/message_state.h"
#include "app/mouse_state.h"
#include "app/progress_state.h"
#include "app/start_state.h"
#include "app/table_state.h"

namespace karteo {

struct Globals : StartState,
                 LayoutState,
                 MenuState,
                 TableState,
                 MouseGlobals,
                 MessageState,
                 ErrorState,
                 ProgressState,
                 ColourState {};

}  // namespace karteo
