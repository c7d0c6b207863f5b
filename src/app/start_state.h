// Identity and start mode (KARTEO sets them from the command line).
#pragma once

#include <string>

namespace karteo {

struct StartState {
    std::string _versi1;     // year shown in the notice line and print footers
    std::string _versi2;     // product name and version
    std::string _bs;         // start mode word as given
    bool _dosjn = false;     // DOS mode: palette fades at start and end
    std::string _wohelp;     // help directory, ending in "\"
    bool _showfirst = true;  // until the first initialisation has finished
};

}  // namespace karteo
