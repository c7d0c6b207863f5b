/*
 * Feeds a shell command through popen() but writes to the raw descriptor, so no bytes wait in the
 * stdio buffer.
 */
#include "runtime/os/command_pipe.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace xb {

bool CommandPipe::open(const std::string& command, int& err) {
    close();
    // popen() can fail without setting errno, hence the cleared value and the EIO fallback.
    errno = 0;
    pipe_ = ::popen(command.c_str(), "w");
    if (!pipe_) err = errno ? errno : EIO;
    return pipe_ != nullptr;
}

bool CommandPipe::write(const char* data, std::size_t n, int& err) {
    if (!pipe_) {
        err = EBADF;
        return false;
    }
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    // Blocked for this thread only; a SIGPIPE raised by write() stays pending and is taken below,
    // because restoring the old mask would deliver it.
    pthread_sigmask(SIG_BLOCK, &block, &old);
    int fd = fileno(pipe_);
    bool ok = true;
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ok = false;
            break;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    if (!ok && err == EPIPE) {
        timespec zero{0, 0};
        sigtimedwait(&block, nullptr, &zero);  // drop the pending SIGPIPE
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

int CommandPipe::close() {
    if (!pipe_) return -1;
    int status = ::pclose(pipe_);
    pipe_ = nullptr;
    return status;
}

}  // namespace xb
