// Error state (errors/): the texts of the last run-time error, whether the
// error kind and the recovery snapshot of the running user-expression
// dialog (_FEHLER1.._FEHLER3, _ERRWIN).
#pragma once

#include <string>

#include "app/array.h"

namespace karteo {

struct ErrorState {
    Array<std::string, 5> _errortext;
    std::string _errorart = "neu";
    std::string _fehler1, _fehler2, _fehler3;
    std::string _errwin;  // whole screen at dialog start
};

}  // namespace karteo
