// Screen layout state (DATENEINLE, adjusted by INITIALIZE): rows and columns
// of the heading, menu bar, message row and pull-downs, and the frame styles.
#pragma once

#include <string>

#include "app/array.h"

namespace karteo {

struct LayoutState {
    int _zueber = 0;
    std::string _ueberschr;
    std::string _ausrichtu = "Z";
    int _mzeile = 2;
    int _zmessage = 22;
    int _manz = 5;
    Array<int, 5> _mspalte;
    int _mspalteal = 67;
    Array<int, 5> _umlen;
    Array<int, 5> _umanz;
    std::string _hmzeichen;  // CP437 "▓"
    std::string _mrahmen;    // resolved frame string
    std::string _umrahmen;   // resolved frame string
    std::string _copyright;
    Array<std::string, 5> _rtyp;   // frame styles
    Array<std::string, 1> _rtypd;  // the double box
};

}  // namespace karteo
