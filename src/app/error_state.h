// Error state (errors/): the lines the next run-time error shows, the error
// kind and the recovery snapshot of the running user-expression dialog.
#pragma once

#include <string>

#include "app/array.h"
#include "app/recovery.h"

namespace karteo {

struct ErrorState {
    Array<std::string, 5> _errortext;
    ErrorKind _errorart = ErrorKind::neu;
    // _FEHLER1.._FEHLER3 and _ERRWIN (app/recovery.h).
    RecoverySnapshot recovery;
};

}  // namespace karteo
