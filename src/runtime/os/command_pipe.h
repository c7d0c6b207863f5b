// CommandPipe: output into the standard input of a shell command, the
// printer target "|lp" that the user's own KARTEO_LPT1 setting names
// (running that command is the point of the setting).
//
// Writes hold SIGPIPE back, so a command that ends early shows as the error
// EPIPE instead of ending the program. Not copyable; closing waits for the
// command.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace xb {

class CommandPipe {
public:
    CommandPipe() = default;
    ~CommandPipe() { close(); }
    CommandPipe(const CommandPipe&) = delete;
    CommandPipe& operator=(const CommandPipe&) = delete;

    // Starts the command; false with err set when it cannot be started.
    bool open(const std::string& command, int& err);
    bool is_open() const { return pipe_ != nullptr; }
    // Writes every byte; false with err set (EPIPE, EIO, ...) on failure.
    bool write(const char* data, std::size_t n, int& err);
    // Closes the pipe and waits for the command: its exit status, -1 when
    // nothing was open.
    int close();

private:
    std::FILE* pipe_ = nullptr;
};

}  // namespace xb
