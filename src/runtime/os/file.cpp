/*
 * Wraps POSIX descriptors, locks and whole-file operations, and turns failed calls into errors
 * that carry the errno and path. Positional reads and writes do the work; the stream pair adds a
 * position of its own on top, so both styles can be mixed on one File. Writes, truncations, syncs
 * and renames ask the fault hook first and throw the same error for its answer as for a real
 * failure. Atomic replacement joins these pieces in a fixed order, and the stale-file sweep parses
 * the names that host_temp_beside() builds.
 */
#include "runtime/os/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstring>

#include "runtime/os/fault.h"

namespace xb {
namespace {

Error open_failure(int err, const std::string& path) {
    Error e(ErrorClass::Database, open_failure_message(err));
    e.os_code = err;
    e.context = path;
    return e;
}

// "a.dbf" gives ".", "/a.dbf" gives "/" and "/d/a.dbf" gives "/d". The root keeps its slash, so
// callers that join a name to it drop it first to avoid "//".
std::string dir_of(const std::string& p) {
    auto slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string base_of(const std::string& p) {
    auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Folds ASCII letters only; bytes of multi-byte UTF-8 characters must match exactly.
bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const char* open_failure_message(int err) {
    switch (err) {
        case EACCES: case EPERM: case EROFS: return msg::permission_denied;
        case ENOSPC: case EDQUOT: return msg::disk_full;
        default: return msg::open_error;
    }
}

Error write_failure(int err, const std::string& host_path) {
    Error e(ErrorClass::Database, (err == ENOSPC || err == EDQUOT) ? "disk full" : "write error");
    e.os_code = err;
    e.context = host_path;
    return e;
}

File::~File() { close(); }

File::File(File&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)), lock_(o.lock_), pos_(o.pos_) {
    // The source must give up the descriptor, or its destructor would close it and drop the lock
    // under the new owner.
    o.fd_ = -1;
    o.lock_ = LockKind::None;
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        // Releases the descriptor and lock held so far; without the self-check above, a self-move
        // would close the file it is meant to keep.
        close();
        fd_ = o.fd_;
        path_ = std::move(o.path_);
        lock_ = o.lock_;
        pos_ = o.pos_;
        o.fd_ = -1;
        o.lock_ = LockKind::None;
    }
    return *this;
}

File File::try_open(const std::string& host_path, OpenMode mode, int* err) {
    File f;
    int flags = (mode == OpenMode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    int fd = ::open(host_path.c_str(), flags);
    if (fd < 0) {
        if (err) *err = errno;
        return f;
    }
    struct stat st {};
    // A read-only open() succeeds on a directory, so it is turned away here with EISDIR. The
    // descriptor is closed by hand because f does not own it yet.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (err) *err = EISDIR;
        return f;
    }
    f.fd_ = fd;
    f.path_ = host_path;
    if (err) *err = 0;
    return f;
}

File File::open(const std::string& host_path, OpenMode mode) {
    int err = 0;
    File f = try_open(host_path, mode, &err);
    if (!f.is_open()) throw open_failure(err, host_path);
    return f;
}

File File::create(const std::string& host_path) {
    int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        if (err == ENOSPC || err == EDQUOT) throw write_failure(err, host_path);
        throw open_failure(err, host_path);
    }
    File f;
    f.fd_ = fd;
    f.path_ = host_path;
    return f;
}

// pread() leaves the kernel's file offset alone, so positional reads do not disturb the stream
// position. The loop continues after a partial read: if 4096 bytes are wanted and 1000 arrive, the
// next call asks for 3096 at offset + 1000. Only a zero result, the end of the file, stops it
// short.
std::size_t File::read_at(std::uint64_t offset, void* buf, std::size_t n) const {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
        ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            Error e(ErrorClass::Database, "read error");
            e.os_code = errno;
            e.context = path_;
            throw e;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

// The hook counts one operation per call, however many pwrite() rounds follow, and an injected
// fault leaves the file unchanged. A real error in a later round leaves the earlier bytes written.
void File::write_at(std::uint64_t offset, const void* buf, std::size_t n) {
    if (int err = fault::before(fault::Op::Write)) throw write_failure(err, path_);
    std::size_t done = 0;
    auto* p = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw write_failure(errno, path_);
        }
        done += static_cast<std::size_t>(r);
    }
}

// Returns 0 for a failed fstat() as well as for an empty file.
std::uint64_t File::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::is_at(const std::string& host_path) const {
    struct stat mine {}, there {};
    if (fd_ < 0 || ::fstat(fd_, &mine) != 0 || ::stat(host_path.c_str(), &there) != 0) return false;
    // Inode numbers are unique only within a device, so both are compared.
    return mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

// Counts as a Write for the fault hook, so it shifts the numbering of an armed nth write.
void File::truncate(std::uint64_t size) {
    if (int err = fault::before(fault::Op::Write)) throw write_failure(err, path_);
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw write_failure(errno, path_);
}

void File::sync() {
    if (int err = fault::before(fault::Op::Sync)) throw write_failure(err, path_);
    if (::fsync(fd_) != 0) throw write_failure(errno, path_);
}

void File::discard(std::uint64_t offset, std::uint64_t n) {
#ifdef __linux__
    if (fd_ >= 0 && n)
        (void)::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                          static_cast<off_t>(n));
#else
    (void)offset;
    (void)n;
#endif
}

void File::start_writeback(std::uint64_t offset, std::uint64_t n) {
#ifdef __linux__
    // A zero length would mean "to the end of the file" to sync_file_range(), so an empty range is
    // skipped.
    if (fd_ >= 0 && n) (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)n;
#endif
}

void File::close() {
    if (fd_ >= 0) {
        // An flock belongs to the open file description, which a forked child may share; closing
        // this descriptor alone would then leave the lock held.
        if (lock_ != LockKind::None) ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    lock_ = LockKind::None;
}

// Since flock() ties locks to each separate open, two Files opened on one path conflict even
// within this process. Failures other than a conflict also return false.
bool File::lock(LockKind kind) {
    if (fd_ < 0) return false;
    int op = kind == LockKind::Exclusive ? LOCK_EX : kind == LockKind::Shared ? LOCK_SH : LOCK_UN;
    if (kind != LockKind::None) op |= LOCK_NB;
    while (::flock(fd_, op) != 0) {
        if (errno == EINTR) continue;
        return false;
    }
    lock_ = kind;
    return true;
}

std::size_t File::read(void* buf, std::size_t n) {
    std::size_t r = read_at(pos_, buf, n);
    pos_ += r;
    return r;
}

void File::write(const void* buf, std::size_t n) {
    write_at(pos_, buf, n);
    // Reached only if write_at() did not throw, so a failed write leaves the stream position where
    // it was.
    pos_ += n;
}

bool host_exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

bool host_is_dir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool host_can_enter(const std::string& p) { return ::access(p.c_str(), X_OK) == 0; }

void host_rename(const std::string& from, const std::string& to) {
    if (int err = fault::before(fault::Op::Rename)) throw write_failure(err, to);
    if (::rename(from.c_str(), to.c_str()) != 0) throw write_failure(errno, to);
}

bool host_remove(const std::string& p) { return ::unlink(p.c_str()) == 0; }

void host_sync_dir(const std::string& p) {
    std::string dir = dir_of(p);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // nothing we can flush
    if (int err = fault::before(fault::Op::Sync)) {
        ::close(fd);
        throw write_failure(err, dir);
    }
    int rc = ::fsync(fd);
    // Saved at once because close() may overwrite errno. EINVAL and EROFS are tolerated below:
    // some file systems cannot sync a directory.
    int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL && err != EROFS) throw write_failure(err, dir);
}

std::vector<std::string> host_list_dir(const std::string& host_dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(host_dir.empty() ? "/" : host_dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out.emplace_back(e->d_name);
    }
    ::closedir(d);
    return out;
}

bool host_read_file(const std::string& p, std::string& out) {
    File f = File::try_open(p, OpenMode::Read);
    if (!f.is_open()) return false;
    try {
        out.assign(f.size(), '\0');
        // Trims the string to the bytes really read, in case the file shrank after its size was
        // taken. Growth after that point is not picked up.
        out.resize(f.read_at(0, out.data(), out.size()));
    } catch (const Error&) {
        return false;
    }
    return true;
}

// The process id separates processes and the atomic counter separates calls within one. Staying in
// the target's directory keeps a later rename on one file system, where it is atomic.
std::string host_temp_beside(const std::string& host_path) {
    static std::atomic<unsigned> counter{0};
    std::string dir = dir_of(host_path);
    std::string base = base_of(host_path);
    return (dir == "/" ? std::string() : dir) + "/." + base + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + ".tmp";
}

void host_write_file_atomic(const std::string& host_path, std::string_view data) {
    std::string tmp = host_temp_beside(host_path);
    try {
        File f = File::create(tmp);
        f.write_at(0, data.data(), data.size());
        // The data must reach the disk before the rename; otherwise a crash could leave the final
        // name pointing at incomplete contents.
        f.sync();
        f.close();
        host_rename(tmp, host_path);
    } catch (...) {
        host_remove(tmp);
        throw;
    }
    // Outside the try block because after the rename no temporary is left to remove.
    host_sync_dir(host_path);
}

// For "/d/CUST.DBF" the prefix is ".CUST.", so ".CUST.CDX.412.0.tmp" matches; without ".tmp" its
// last two dots enclose 412, the process id to test.
void host_remove_stale_temps(const std::string& host_path) {
    std::string dir = dir_of(host_path);
    std::string base = base_of(host_path);
    auto dot = base.find_last_of('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    std::string prefix = "." + stem + ".";
    for (const auto& name : host_list_dir(dir)) {
        if (name.size() <= prefix.size() + 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        if (!iequal(std::string_view(name).substr(0, prefix.size()), prefix)) continue;
        // ".<stem>.<ext>.<pid>.<n>.tmp": the pid is the second number from the end.
        std::string core = name.substr(0, name.size() - 4);
        auto n_dot = core.find_last_of('.');
        if (n_dot == std::string::npos) continue;
        auto pid_dot = core.find_last_of('.', n_dot - 1);
        // The dot before the process id may be the prefix's own last dot, as in ".CUST.412.0", but
        // not an earlier one.
        if (pid_dot == std::string::npos || pid_dot < prefix.size() - 1) continue;
        std::string pid_text = core.substr(pid_dot + 1, n_dot - pid_dot - 1);
        if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
        long pid = std::strtol(pid_text.c_str(), nullptr, 10);
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // Signal 0 only probes. ESRCH alone proves the process is gone; EPERM means it exists
        // under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its writer still runs
        host_remove((dir == "/" ? std::string() : dir) + "/" + name);
    }
}

// An exact match wins without a directory scan; otherwise the first match in directory order is
// returned.
std::string host_match_case(const std::string& host_path) {
    if (host_exists(host_path)) return host_path;
    std::string dir = dir_of(host_path);
    std::string base = base_of(host_path);
    for (const auto& name : host_list_dir(dir))
        if (iequal(name, base)) return (dir == "/" ? std::string() : dir) + "/" + name;
    return host_path;
}

std::string host_sibling(const std::string& host_path, std::string_view ext) {
    std::string dir = dir_of(host_path);
    std::string base = base_of(host_path);
    auto dot = base.find_last_of('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    std::string own_ext = dot == std::string::npos ? "" : base.substr(dot);
    std::string e(ext);
    // The first letter of the old extension decides: "cust.dbf" with ".CDX" gives "cust.cdx". No
    // extension, or one starting with a digit, gives upper case.
    bool lower = !own_ext.empty() && own_ext.size() > 1 && own_ext[1] >= 'a' && own_ext[1] <= 'z';
    for (auto& c : e) {
        if (lower && c >= 'A' && c <= 'Z') c += 32;
        if (!lower && c >= 'a' && c <= 'z') c -= 32;
    }
    std::string wanted = (dir == "/" ? std::string() : dir) + "/" + stem + e;
    // A bare name stays bare instead of gaining "./" from dir_of().
    if (dir_of(host_path) == "." && host_path.find('/') == std::string::npos) wanted = stem + e;
    return host_match_case(wanted);
}

}  // namespace xb
