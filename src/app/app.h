// App: the program's one context object.
//
// It owns the xBase runtime and the program's global variables. Every
// program function takes App& first; nothing is held in hidden singletons,
// so a test builds a fresh App for each case. The backend is not owned: it
// outlives the App (karteo::run and the scenario harness hold it).
#pragma once

#include "runtime/forms/form_functions.h"
#include "runtime/runtime.h"
#include "app/globals.h"

namespace karteo {

class App {
public:
    // options: what the program read at start (shell/environment.h).
    explicit App(xb::Backend& backend, const xb::RuntimeOptions& options = {}) : rt_(&backend, options) {
        xb::register_form_functions(rt_);
    }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    xb::Runtime& rt() { return rt_; }
    xb::Console& console() { return rt_.console(); }
    Globals& globals() { return globals_; }

private:
    xb::Runtime rt_;
    Globals globals_;
};

}  // namespace karteo
