// karteo: the program on the terminal.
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
    return status;
}
