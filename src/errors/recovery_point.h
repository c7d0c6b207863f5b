// The recovery point of the main loop and of the user-expression dialogs.
//
// A run-time error inside body goes to the program's handler for its class,
// which shows it, restores what the recovery snapshot names and breaks; a
// BREAK ends body. Either way the caller gets false and decides what to do
// next (the main loop re-initialises, a dialog asks again).
#pragma once

#include <functional>

#include "app/app.h"

namespace karteo {

// Returns true when body ran to its end.
bool recovery_point(App& app, const std::function<void()>& body);

}  // namespace karteo
