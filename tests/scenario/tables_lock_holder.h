// A second process holding an exclusive lock on a file, for the lock-retry
// tests of the table helpers.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace karteo::test {

// A second process that holds a lock on a file until it is killed, as
// another program on a shared drive would. mode: LOCK_EX (default) or
// LOCK_SH; locked() tells whether the second process got it.
class LockHolder {
public:
    explicit LockHolder(const std::string& path, int mode = LOCK_EX) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(path.c_str(), O_RDWR);
            char ok = (fd >= 0 && flock(fd, mode | LOCK_NB) == 0) ? '1' : '0';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            for (;;) pause();
        }
        pid_ = pid;
        char ok = '0';
        if (read(ready[0], &ok, 1) != 1) ok = '0';
        locked_ = ok == '1';
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder() { release(); }
    void release() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

}  // namespace karteo::test
