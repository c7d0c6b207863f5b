// Message-box state: the lines and buttons MELDUNG shows. Program code does
// not fill them by hand; it calls ask() or notice() (ui/dialog.h).
#pragma once

#include <string>

#include "app/array.h"

namespace karteo {

struct MessageState {
    Array<std::string, 6> _mtext;
    Array<std::string, 3> _mbutton;
};

}  // namespace karteo
