// karteo: the program on the terminal.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "runtime/term/terminal_backend.h"
#include "shell/environment.h"
#include "shell/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int status;
    try {
        xb::TerminalBackend terminal(karteo::terminal_options_from_environment());
        status = karteo::run(arguments, terminal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "karteo: %s\n", e.what());
        return 1;
    }
    // Ended by SIGHUP or SIGTERM, tables closed and terminal restored: the
    // parent learns it from the signal, as without the orderly end.
    if (int sig = xb::TerminalBackend::shutdown_signal()) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return status;
}
