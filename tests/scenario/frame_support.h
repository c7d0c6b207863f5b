// Helpers for the frame's scenario tests: start the whole program, or run a
// small dialog after the program's initialisation, on the headless console.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/actions.h"
#include "app/app.h"
#include "shell/karteo.h"
#include "shell/main_loop.h"
#include "support/scenario.h"

namespace karteo::test {

// The identity KARTEO sets before the main loop.
inline void set_identity(App& app, const std::string& word = "WIN") {
    auto& g = app.globals();
    g._versi1 = "1994";
    g._versi2 = "Karteo 1.28";
    g._bs = word;
    g._dosjn = is_dos_mode(word);
    g._wohelp = "";
}

// The program as started from the command line with these words.
inline void start_program(Scenario& s, std::vector<std::string> words = {"WIN"}) {
    s.start(std::move(words));
}

// fn runs after a full INITIALIZE, as a menu action would.
inline void start_after_init(Scenario& s, std::function<void(App&)> fn) {
    s.start_dialog([fn = std::move(fn)](App& app) {
        set_identity(app);
        initialize(app);
        fn(app);
    });
}

}  // namespace karteo::test
