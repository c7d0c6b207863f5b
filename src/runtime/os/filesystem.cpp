/*
 * Maps DOS paths to host paths and builds the file functions on that mapping. A path is first
 * split into a drive and plain components, with the drive's own current directory put in front of
 * a relative path. host_of() then walks the components down from the drive's root and takes over
 * the spelling found on disk. Open files sit in a table keyed by handle number, and the FOPEN
 * family leaves its outcome in ferror_ for a later ferror().
 */
#include "runtime/os/filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "runtime/value/cp437.h"

namespace xb {
namespace {

// Host directory entry whose CP437 name equals want (case-blind); "" if none.
std::string match_entry(const std::string& host_dir, std::string_view want_cp437) {
    // The exact spelling is tried first: it spares listing the directory and wins when several
    // entries differ only in case. lstat() also finds a symbolic link whose target is gone.
    std::string want_utf8 = utf8_from_cp437(want_cp437);
    std::string exact = (host_dir == "/" ? "" : host_dir) + "/" + want_utf8;
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) return want_utf8;
    std::string key = cp437_upper_text(want_cp437);
    // Without an exact hit, the first entry in listing order that is equal after upper-casing is
    // taken.
    for (const auto& name : host_list_dir(host_dir))
        if (cp437_upper_text(cp437_from_utf8(name)) == key) return name;
    return "";
}

// An empty root stands for "/", so "" with {"srv", "x"} gives "/srv/x", and "" with no parts gives
// "/" rather than an empty path.
std::string join(const std::string& root, const std::vector<std::string>& parts) {
    std::string out = root;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// Turns errno into the DOS code that FERROR() reports; a value not listed becomes 31, and 0 stays
// 0.
int dos_error(int err) {
    switch (err) {
        case 0: return 0;
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EMFILE: case ENFILE: return 4;
        case EACCES: case EPERM: case EISDIR: case EROFS: return 5;
        case EBADF: return 6;
        case ENOSPC: case EDQUOT: return 29;
        default: return 31;
    }
}

}  // namespace

FileSystem::FileSystem(std::string_view drives, std::string cwd) {
    // C: is entered before the text is read, so it exists even with an empty mapping, and a
    // "C=..." item replaces its root.
    drives_['C'] = Drive{"", ""};
    std::string_view rest = drives;
    while (!rest.empty()) {
        auto semi = rest.find(';');
        std::string_view item = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        // A malformed item is skipped without notice: it needs a letter, "=" and at least one
        // character of path. The same goes for a drive outside A to Z and a root that does not
        // start with "/".
        if (item.size() < 3 || item[1] != '=') continue;
        char letter = cp437_upper(item[0]);
        if (letter < 'A' || letter > 'Z') continue;
        std::string root(item.substr(2));
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        // The host root is stored as "", because paths are built as root + "/" + part and would
        // otherwise begin with "//".
        if (root == "/") root.clear();
        if (!root.empty() && root[0] != '/') continue;
        drives_[letter] = Drive{root, ""};
    }
    if (cwd.empty()) {
        char buf[PATH_MAX];
        if (::getcwd(buf, sizeof buf)) cwd = buf;
        else cwd = "/";
    }
    while (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();
    // The drive of the working directory: longest mapped prefix.
    std::size_t best = 0;
    char best_letter = 'C';
    for (const auto& [letter, d] : drives_) {
        const std::string& r = d.root;
        if (r.empty() || r.size() <= best) continue;
        // The character after the prefix must be "/", so "/srv2/x" does not count as lying under
        // "/srv".
        if (cwd == r || (cwd.size() > r.size() && cwd.compare(0, r.size(), r) == 0 && cwd[r.size()] == '/')) {
            best = r.size();
            best_letter = letter;
        }
    }
    drive_ = best_letter;
    // With D=/srv and a working directory of "/srv/daten", best is 4 and what remains is "/daten";
    // the stored form has no leading slash, hence "daten".
    std::string below = cwd.size() > best ? cwd.substr(best) : "";
    while (!below.empty() && below[0] == '/') below.erase(0, 1);
    drives_[drive_].cwd = below;
}

bool FileSystem::drive_exists(char letter) const {
    return drives_.count(cp437_upper(letter)) != 0;
}

// Only the current drive changes; each drive keeps its own current directory.
bool FileSystem::set_drive(char letter) {
    letter = cp437_upper(letter);
    if (!drives_.count(letter)) return false;
    drive_ = letter;
    return true;
}

// Drive 0 means the current drive. An unmapped drive gives "", the same answer as a drive at its
// root.
std::string FileSystem::curdir(char drive) const {
    char l = drive ? cp437_upper(drive) : drive_;
    auto it = drives_.find(l);
    if (it == drives_.end()) return "";
    std::string out = cp437_from_utf8(it->second.cwd);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string FileSystem::current_dos_dir() const {
    std::string cd = curdir();
    return std::string(1, drive_) + ":\\" + cd + (cd.empty() ? "" : "\\");
}

// With "daten/alt" as the current directory, "..\X" yields the parts "daten" and "X". The drive is
// set even when the result is false, since to_host() names it in its placeholder path.
bool FileSystem::split(std::string_view p, char& drive, std::vector<std::string>& parts) const {
    drive = drive_;
    if (p.size() >= 2 && p[1] == ':') {
        drive = cp437_upper(p[0]);
        p.remove_prefix(2);
    }
    auto it = drives_.find(drive);
    if (it == drives_.end()) return false;
    parts.clear();
    bool absolute = !p.empty() && (p[0] == '\\' || p[0] == '/');
    // A path like "D:X" has a drive but no leading separator, so it starts from the current
    // directory of D:, not of the current drive.
    if (!absolute && !it->second.cwd.empty()) {
        // The stored cwd is already on-disk (UTF-8); carry it as CP437 parts.
        std::string cwd = cp437_from_utf8(it->second.cwd);
        std::size_t start = 0;
        while (start <= cwd.size()) {
            auto slash = cwd.find('/', start);
            std::string part = cwd.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!part.empty()) parts.push_back(part);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
    }
    std::string cur;
    auto flush = [&] {
        // Empty components, from doubled or trailing separators, and "." add nothing.
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            // ".." at the drive root stays there, so the parts cannot climb above the root.
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(cur);
        }
        cur.clear();
    };
    for (char c : p) {
        if (c == '\\' || c == '/') flush();
        else cur += c;
    }
    // The last component has no separator after it and would be lost without this call.
    flush();
    return true;
}

// Looks up one component at a time, each in the directory already matched on disk.
std::string FileSystem::host_of(char drive, const std::vector<std::string>& parts) const {
    const std::string& root = drives_.at(drive).root;
    std::string dir = root.empty() ? "/" : root;
    std::vector<std::string> host_parts;
    bool exists = true;
    for (const auto& part : parts) {
        std::string name;
        if (exists) name = match_entry(dir, part);
        if (name.empty()) {
            // Below a missing component nothing can exist, so the remaining ones are not looked up
            // and keep the given spelling. That is how a file to be created gets its path.
            exists = false;
            name = utf8_from_cp437(part);
        }
        host_parts.push_back(name);
        dir = join(root, host_parts);
    }
    return join(root, host_parts);
}

std::string FileSystem::to_host(std::string_view dos_path) const {
    char drive;
    std::vector<std::string> parts;
    if (!split(dos_path, drive, parts)) {
        // Unknown drive: a path nothing can be opened under.
        return "/nonexistent-drive-" + std::string(1, drive) + "/" + utf8_from_cp437(dos_path);
    }
    return host_of(drive, parts);
}

std::string FileSystem::resolve(std::string_view dos_path, std::string_view default_dir) const {
    bool bare = dos_path.find_first_of(":\\/") == std::string_view::npos;
    if (bare && !default_dir.empty()) {
        std::string p(default_dir);
        // A default directory ending in ":" gets no backslash: "D:" plus "X.DBF" must stay
        // relative to the current directory of D:. "C:\DATEN" becomes "C:\DATEN\X.DBF".
        if (p.back() != '\\' && p.back() != '/' && p.back() != ':') p += '\\';
        p += dos_path;
        return to_host(p);
    }
    return to_host(dos_path);
}

// With D=/srv, "/srv/x/a.dbf" becomes "D:\x\a.dbf". A path under no non-empty root is put whole on
// C:, so "/etc/x" becomes "C:\etc\x".
std::string FileSystem::to_dos(const std::string& host_path) const {
    std::size_t best = 0;
    char letter = 'C';
    for (const auto& [l, d] : drives_) {
        const std::string& r = d.root;
        if (r.empty()) continue;
        if ((host_path == r || (host_path.size() > r.size() && host_path.compare(0, r.size(), r) == 0 &&
                                host_path[r.size()] == '/')) &&
            r.size() > best) {
            best = r.size();
            letter = l;
        }
    }
    std::string rest = cp437_from_utf8(host_path.substr(best));
    std::replace(rest.begin(), rest.end(), '/', '\\');
    // A host path equal to a drive's root leaves nothing over and must still give "D:\".
    if (rest.empty() || rest[0] != '\\') rest = "\\" + rest;
    return std::string(1, letter) + ":" + rest;
}

std::string FileSystem::dos_context(const std::string& context) const {
    return !context.empty() && context[0] == '/' ? to_dos(context) : context;
}

bool FileSystem::change_dir(std::string_view dos_path) {
    char drive;
    std::vector<std::string> parts;
    if (!split(dos_path, drive, parts)) return false;
    std::string host = host_of(drive, parts);
    // Tested before any state changes, so a failed call leaves both the drive and its directory as
    // they were.
    if (!host_is_dir(host)) return false;
    const std::string& root = drives_[drive].root;
    std::string below = host.size() > root.size() ? host.substr(root.size()) : "";
    while (!below.empty() && below[0] == '/') below.erase(0, 1);
    // The path comes from host_of(), so the stored directory has the spelling on disk.
    drives_[drive].cwd = below;
    if (dos_path.size() >= 2 && dos_path[1] == ':') drive_ = drive;
    return true;
}

bool FileSystem::file_exists(std::string_view dos_name, std::string_view default_dir) const {
    std::string h = resolve(dos_name, default_dir);
    struct stat st {};
    // Only a regular file counts, so a directory gives false; stat() follows symbolic links.
    return ::stat(h.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dos_wildcard_match(std::string_view mask, std::string_view name) {
    if (mask == "*.*" || mask == "*") return true;
    // Both sides are upper-cased once, so the loop can compare plain bytes.
    std::string m = cp437_upper_text(mask), n = cp437_upper_text(name);
    // Iterative glob with backtracking on the last '*'.
    std::size_t mi = 0, ni = 0, star = std::string::npos, mark = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
            ++mi;
            ++ni;
        } else if (mi < m.size() && m[mi] == '*') {
            star = mi++;
            mark = ni;
        } else if (star != std::string::npos) {
            // On a mismatch the last "*" takes one more character and matching resumes behind it.
            // For "A*B" against "AXBYB" the star first takes "X", then "XB", then "XBY", after
            // which the final "B" fits.
            mi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*') ++mi;
    // "NAME.*" also matches a name without extension, as DOS does.
    if (mi + 2 == m.size() && m[mi] == '.' && m[mi + 1] == '*') return n.find('.') == std::string::npos;
    return mi == m.size();
}

std::vector<DirEntry> FileSystem::adir(std::string_view dos_mask) const {
    std::string_view dir_part, mask = dos_mask;
    auto cut = dos_mask.find_last_of("\\/:");
    if (cut != std::string_view::npos) {
        dir_part = dos_mask.substr(0, cut + 1);
        mask = dos_mask.substr(cut + 1);
    }
    if (mask.empty()) mask = "*.*";
    // The "." turns the directory part into a path of its own: "C:\DATEN\*.DBF" lists
    // "C:\DATEN\.", and split() drops the dot. Without a directory part the current directory is
    // listed.
    std::string host_dir = dir_part.empty() ? to_host(".") : to_host(std::string(dir_part) + ".");
    std::vector<DirEntry> out;
    for (const auto& name : host_list_dir(host_dir)) {
        std::string cp = cp437_from_utf8(name);
        if (!dos_wildcard_match(mask, cp)) continue;
        std::string full = (host_dir == "/" ? "" : host_dir) + "/" + name;
        struct stat st {};
        // Drops directories and other special entries, and also a file that vanished after the
        // listing was read.
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        DirEntry e;
        e.name = cp437_upper_text(cp);
        e.size = static_cast<std::uint64_t>(st.st_size);
        std::tm tm{};
        time_t t = st.st_mtime;
        localtime_r(&t, &tm);
        e.date = julian_from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        e.time = buf;
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

bool FileSystem::erase(std::string_view dos_name) {
    std::string h = to_host(dos_name);
    if (!host_exists(h) || host_is_dir(h)) return false;
    return host_remove(h);
}

// to_host() finds existing names in any case, so a target differing only in case from an existing
// file counts as taken.
bool FileSystem::rename(std::string_view from, std::string_view to) {
    std::string a = to_host(from), b = to_host(to);
    if (!host_exists(a) || host_exists(b)) return false;  // DOS never renames over a file
    try {
        host_rename(a, b);
        host_sync_dir(b);
    } catch (const Error&) {
        return false;
    }
    return true;
}

// An empty file and an unreadable one both give "", and ferror_ is not touched.
std::string FileSystem::memoread(std::string_view dos_name) const {
    std::string out;
    if (!host_read_file(to_host(dos_name), out)) return "";
    return out;
}

bool FileSystem::memowrit(std::string_view dos_name, std::string_view text) {
    try {
        host_write_file_atomic(to_host(dos_name), text);
    } catch (const Error&) {
        return false;
    }
    return true;
}

int FileSystem::fcreate(std::string_view dos_name, int) {
    try {
        auto f = std::make_unique<File>(File::create(to_host(dos_name)));
        ferror_ = 0;
        // The number is taken only after the file was created, so a failed call uses none up.
        // Numbers only count up and are not given out again after fclose().
        int h = next_handle_++;
        handles_[h] = std::move(f);
        return h;
    } catch (const Error& e) {
        ferror_ = dos_error(e.os_code);
        return -1;
    }
}

int FileSystem::fopen(std::string_view dos_name, int mode) {
    int err = 0;
    // Only the low two bits choose the access: 0 opens for reading, and any other value, including
    // 1 for writing, opens for both. Mode 66, for example, has low bits 2.
    File f = File::try_open(to_host(dos_name), (mode & 3) == 0 ? OpenMode::Read : OpenMode::ReadWrite, &err);
    if (!f.is_open()) {
        ferror_ = dos_error(err);
        return -1;
    }
    ferror_ = 0;
    int h = next_handle_++;
    handles_[h] = std::make_unique<File>(std::move(f));
    return h;
}

std::string FileSystem::fread(int handle, long count) {
    auto it = handles_.find(handle);
    if (it == handles_.end() || count < 0) {
        ferror_ = 6;
        return "";
    }
    // No more than the file holds past the position: a huge count must not
    // make a huge buffer.
    const std::uint64_t size = it->second->size(), pos = it->second->tell();
    // A position past the end gives 0 here; the unsigned subtraction would otherwise wrap to a
    // huge number. A count of 1000 with 30 bytes left reads 30.
    const std::uint64_t left = size > pos ? size - pos : 0;
    std::string buf(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), left)), '\0');
    try {
        // Cuts the buffer to the number of bytes read() reports.
        buf.resize(it->second->read(buf.data(), buf.size()));
        ferror_ = 0;
    } catch (const Error& e) {
        ferror_ = dos_error(e.os_code);
        buf.clear();
    }
    return buf;
}

long FileSystem::fwrite(int handle, std::string_view data, long count) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) {
        ferror_ = 6;
        return 0;
    }
    // A negative count means all of data, and a count beyond its length is cut to it, so write()
    // does not read past the view.
    std::size_t n = count < 0 ? data.size() : std::min<std::size_t>(data.size(), static_cast<std::size_t>(count));
    try {
        it->second->write(data.data(), n);
        ferror_ = 0;
    } catch (const Error& e) {
        ferror_ = dos_error(e.os_code);
        return 0;
    }
    return static_cast<long>(n);
}

long FileSystem::fseek(int handle, long offset, int origin) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) {
        ferror_ = 6;
        return -1;
    }
    File& f = *it->second;
    // An origin other than 1 or 2 counts from the start. In a file of 100 bytes, offset -10 from
    // the end gives 90, while -200 is held at 0. A position past the end is not cut.
    long base = origin == 1 ? static_cast<long>(f.tell()) : origin == 2 ? static_cast<long>(f.size()) : 0;
    long pos = base + offset;
    if (pos < 0) pos = 0;
    f.seek(static_cast<std::uint64_t>(pos));
    ferror_ = 0;
    return pos;
}

bool FileSystem::fclose(int handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) {
        ferror_ = 6;
        return false;
    }
    // The table owns the File, so removing the entry destroys it; later calls with this handle get
    // error 6.
    handles_.erase(it);
    ferror_ = 0;
    return true;
}

long memory_kb(int) {
    // A DOS program saw at most some hundred KB of free string space; the
    // program's size checks are written for that, so the figure is capped.
    constexpr long kDosCap = 320;
    long pages = ::sysconf(_SC_AVPHYS_PAGES);
    long page = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) {
        // Multiplied as long long before the division: 25 free pages of 4096 bytes give 100 KB,
        // and a million pages end at the cap. If sysconf() gives no positive figure, the cap
        // itself is returned.
        long kb = static_cast<long>((static_cast<long long>(pages) * page) / 1024);
        return std::min(kb, kDosCap);
    }
    return kDosCap;
}

double seconds_since_midnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    time_t t = ts.tv_sec;
    localtime_r(&t, &tm);
    // The integer division cuts to whole hundredths, so 129999999 ns adds 0.12, and 01:02:03 with
    // it gives 3723.12. The fraction stays at 0.99 or below and does not round up into the next
    // second.
    double s = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + (ts.tv_nsec / 10000000) / 100.0;
    return s;
}

std::string time_text() {
    time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

long today_julian() {
    time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // struct tm counts years from 1900 and months from 0, hence the two offsets.
    return julian_from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace xb
