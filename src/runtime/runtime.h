// Runtime: the xBase runtime as one object.
//
// It owns the modules' state (settings, console, work areas, memory
// variables, function table, printer, procedure stack, error handlers) and
// is the Environment that compiled expressions run in. Program code talks to
// the runtime only through this object and the headers of src/runtime/.
#pragma once

#include "runtime/value/settings.h"

namespace xb {

class Runtime {
public:
    Runtime() = default;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Settings& settings() { return settings_; }

private:
    Settings settings_;
};

}  // namespace xb
