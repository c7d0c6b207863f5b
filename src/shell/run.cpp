/*
 * Wraps one program run: it builds the App on the caller's backend, converts the arguments to
 * CP437, runs karteo_main and turns every outcome into an exit status. The inner try catches
 * xb::Quit while the App still exists, so that clean-up can use it; the outer handlers run after
 * the App has been destroyed.
 */
#include "shell/run.h"

#include <cstdio>
#include <exception>

#include "runtime/value/cp437.h"
#include "runtime/value/error.h"
#include "app/app.h"
#include "app/engine.h"
#include "shell/environment.h"
#include "shell/karteo.h"

namespace karteo {

int run(const std::vector<std::string>& arguments, xb::Backend& backend) {
    try {
        App app(backend, runtime_options_from_environment());
        std::vector<std::string> words;
        for (const std::string& a : arguments) words.push_back(xb::cp437_from_utf8(a));
        int status = 0;
        try {
            karteo_main(app, words);
        } catch (const xb::Quit& q) {
            status = q.status;
        }
        // Alt-X has taken these steps already; any other end (a signal,
        // Alt-C, the terminal gone) takes them here.
        discard_scratch_files(app);
        app.console().flush();
        return status;
    } catch (const xb::Quit& q) {
        // Reached when Quit comes from outside the inner try, for instance while the App is built
        // or during the clean-up.
        return q.status;
    } catch (const xb::Error& e) {
        std::fprintf(stderr, "karteo: %s\n", xb::utf8_from_cp437(e.full_message()).c_str());
    } catch (const xb::Break&) {
        std::fprintf(stderr, "karteo: BREAK outside a recovery point\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "karteo: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "karteo: unexpected failure\n");
    }
    return 1;
}

}  // namespace karteo
