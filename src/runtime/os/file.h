// File: the one place in the runtime that calls the POSIX file API.
//
// A File owns one open descriptor. Every read, write, sync, rename and lock
// of the runtime goes through this header, so that the fault-injection hook
// (fault.h) sees every operation and a test can make the Nth one fail with
// ENOSPC or EIO. Failures are thrown as xb::Error of class Database with the
// runtime's message ("open error", "write error", "disk full") and the errno
// in os_code; short reads at the end of a file are not failures. A file the
// process may not open is "permission denied", not "open error".
//
// Paths here are host paths (UTF-8, '/'); DOS paths are translated by
// filesystem.h before they reach this layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/error.h"

namespace xb {

enum class OpenMode { Read, ReadWrite };
enum class LockKind { None, Shared, Exclusive };

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file; throws "open error" when it cannot.
    static File open(const std::string& host_path, OpenMode mode);
    // Creates (or truncates) a file for writing; throws "open error".
    static File create(const std::string& host_path);
    // Like open(), but returns a closed File instead of throwing.
    static File try_open(const std::string& host_path, OpenMode mode, int* err = nullptr);

    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // After the file was renamed: the name it now has.
    void set_path(std::string p) { path_ = std::move(p); }
    int fd() const { return fd_; }

    // Reads up to n bytes at offset; returns the count read (short at EOF).
    std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) const;
    // Writes all n bytes at offset; throws "write error" / "disk full".
    void write_at(std::uint64_t offset, const void* buf, std::size_t n);
    std::uint64_t size() const;
    // True when host_path names this open file (not a file renamed over it).
    bool is_at(const std::string& host_path) const;
    void truncate(std::uint64_t size);
    // fsync; throws "write error" / "disk full".
    void sync();
    // Asks the kernel to start writing [offset, offset + n) to disk now, so
    // that a later sync() of a file written sequentially has little left to
    // wait for. A hint only: it guarantees nothing and never fails (sync()
    // reports any error).
    void start_writeback(std::uint64_t offset, std::uint64_t n);
    // Tells the kernel that the bytes of [offset, offset + n) are no longer
    // needed (a temporary file read back once): their pages are dropped,
    // dirty ones without being written, and read back as zeros. A hint
    // only: where the file system cannot, nothing happens; it never fails.
    void discard(std::uint64_t offset, std::uint64_t n);
    void close();

    // flock without waiting; false when another process holds a conflicting
    // lock. Unlock with LockKind::None.
    bool lock(LockKind kind);
    LockKind lock_kind() const { return lock_; }

    // Sequential stream helpers for the FOPEN family and text files.
    std::size_t read(void* buf, std::size_t n);  // at the stream position
    void write(const void* buf, std::size_t n);
    std::uint64_t tell() const { return pos_; }
    void seek(std::uint64_t pos) { pos_ = pos; }

private:
    int fd_ = -1;
    std::string path_;
    LockKind lock_ = LockKind::None;
    std::uint64_t pos_ = 0;
};

// ---- whole-file and directory operations (host paths) --------------------

bool host_exists(const std::string& host_path);
bool host_is_dir(const std::string& host_path);
// True when the process may enter the directory (search permission).
bool host_can_enter(const std::string& host_dir);
// Rename through the fault hook; throws "write error" on failure.
void host_rename(const std::string& from, const std::string& to);
// Removes a file; false when it could not be removed.
bool host_remove(const std::string& host_path);
// fsyncs the directory holding host_path (after a rename); throws on failure.
void host_sync_dir(const std::string& host_path);
// Names (not paths) in a directory, "." and ".." excluded; empty on failure.
std::vector<std::string> host_list_dir(const std::string& host_dir);
// Whole file into a string; false when it cannot be read.
bool host_read_file(const std::string& host_path, std::string& out);
// Writes a temporary file beside host_path, fsyncs it, renames it over
// host_path and fsyncs the directory. Throws on failure; the old file is
// then untouched and the temporary removed.
void host_write_file_atomic(const std::string& host_path, std::string_view data);
// A fresh temporary name beside host_path ("<dir>/.<base>.<pid>.<n>.tmp").
std::string host_temp_beside(const std::string& host_path);
// host_path itself when it exists, else the entry of its directory whose
// name matches the last component case-insensitively, else host_path.
std::string host_match_case(const std::string& host_path);
// host_path with its extension replaced by ext, matched as above; a new
// name takes ext in the case of host_path's own extension.
std::string host_sibling(const std::string& host_path, std::string_view ext);
// Removes the temporaries host_temp_beside() made for host_path and its
// siblings of other extensions (".<base>.<pid>.<n>.tmp") whose process is
// gone: what a crash in the middle of a rewrite left behind.
void host_remove_stale_temps(const std::string& host_path);
// The runtime's database error for an errno: ENOSPC/EDQUOT -> "disk full",
// others -> "write error".
Error write_failure(int err, const std::string& host_path);
// The message of a file that cannot be opened, for its errno: "permission
// denied" (EACCES, EPERM, EROFS), "disk full", else "open error" (missing,
// a directory, ...).
const char* open_failure_message(int err);

}  // namespace xb
