// The program's global variables (struct Globals), one member per variable,
// named as the program names them in lower case.
//
// KARTEO sets identity and start mode from the command line; INITIALIZE
// fills the rest. Members are plain; a subsystem adds its own variables
// here (or in a header of its own that Globals holds as a member).
#pragma once

#include <string>

#include "shell/globals_frame.h"

namespace karteo {

// The frame's variables (layout, menus, colours, table, mouse, message box,
// errors) are those of FrameGlobals.
struct Globals : FrameGlobals {
    // ---- identity and start mode (KARTEO) ----
    std::string _versi1;     // year shown in the notice line and print footers
    std::string _versi2;     // product name and version
    std::string _bs;         // start mode word as given
    bool _dosjn = false;     // DOS mode: palette fades at start and end
    std::string _wohelp;     // help directory, ending in "\"
    bool _showfirst = true;  // until the first initialisation has finished
};

}  // namespace karteo
