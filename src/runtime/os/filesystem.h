// FileSystem: DOS drives, paths and the file functions of the language.
//
// The program speaks DOS paths ("C:\DATEN\KUNDEN.DBF", relative names,
// "..\X"); this object translates them to host paths. Drive C: is the host
// root; further letters come from the drives text the program passes in ("A=/media/floppy;D=/srv");
// a host directory lies on the drive whose mapped path is its longest prefix.
// Each drive has its own current directory; the current drive starts as the
// one holding the process's working directory. Names are matched
// case-insensitively against what is on disk (CP437 in the program, UTF-8 on
// disk): opening "KUNDEN.DBF" finds "kunden.dbf", writing reuses an existing
// name of another case, a new file gets the name as given.
//
// SET DEFAULT: a name with neither drive nor directory resolves against the
// default directory when one is set (Settings::default_dir).
//
// File functions (FILE, ADIR, FOPEN family, MEMOREAD, MEMOWRIT, ERASE,
// RENAME, CURDIR) are C++ methods here, not expression functions: the
// program calls them. They report failure as the language does (false, -1,
// FERROR()), never by throwing, except where noted. One FileSystem belongs
// to the runtime object; it is not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os/file.h"
#include "runtime/value/value.h"

namespace xb {

struct DirEntry {
    std::string name;  // upper-cased CP437 name, as a DOS directory lists it
    std::uint64_t size = 0;
    long date = 0;     // julian day of the last change
    std::string time;  // "hh:mm:ss"
    std::string attr;  // "D" for directories, "" otherwise
};

class FileSystem {
public:
    // drives: the drive mapping ("A=/media/floppy;D=/srv"); cwd: the host working directory
    // ("" = the process's own).
    explicit FileSystem(std::string_view drives = "", std::string cwd = "");

    // ---- drives and directories -------------------------------------------
    char current_drive() const { return drive_; }
    bool drive_exists(char letter) const;
    bool set_drive(char letter);  // false when the drive is not mapped
    // CURDIR(): directory below the drive root, backslashes, on-disk case,
    // no leading or trailing backslash ("" at the root).
    std::string curdir(char drive = 0) const;
    // CD: changes the current directory of the path's drive (and the current
    // drive when the path names one). false when no such directory.
    bool change_dir(std::string_view dos_path);
    // Current directory as a DOS path with drive and trailing "\".
    std::string current_dos_dir() const;

    // ---- translation -------------------------------------------------------
    // Host path of a DOS path. Existing components are matched
    // case-insensitively; missing ones keep the given spelling.
    std::string to_host(std::string_view dos_path) const;
    // to_host() after SET DEFAULT: a bare name goes to default_dir.
    std::string resolve(std::string_view dos_path, std::string_view default_dir = "") const;
    // DOS path ("C:\X\Y.DBF") of a host path.
    std::string to_dos(const std::string& host_path) const;
    // An error's context as the user may see it: a host path (the file the
    // engine names) becomes its DOS path, any other context stays.
    std::string dos_context(const std::string& context) const;

    // ---- file functions ----------------------------------------------------
    bool file_exists(std::string_view dos_name, std::string_view default_dir = "") const;  // FILE()
    // ADIR(mask): entries matching the DOS wildcard mask (* and ?) in the
    // mask's directory, names upper-cased, sorted by name; files only.
    std::vector<DirEntry> adir(std::string_view dos_mask) const;
    bool erase(std::string_view dos_name);                 // ERASE / FERASE
    bool rename(std::string_view from, std::string_view to);  // RENAME / FRENAME
    // MEMOREAD: "" when the file cannot be read. MEMOWRIT: true on success;
    // writes a new file and renames it over the old one.
    std::string memoread(std::string_view dos_name) const;
    bool memowrit(std::string_view dos_name, std::string_view text);

    // FOPEN family: handles >= 5 like DOS, -1 on failure with FERROR() set.
    // fopen modes: 0 read, 1 write, 2 read/write.
    int fcreate(std::string_view dos_name, int attribute = 0);
    int fopen(std::string_view dos_name, int mode = 0);
    std::string fread(int handle, long count);  // the bytes read
    long fwrite(int handle, std::string_view data, long count = -1);
    // origin 0 start, 1 current, 2 end; returns the new position or -1.
    long fseek(int handle, long offset, int origin = 0);
    bool fclose(int handle);
    int ferror() const { return ferror_; }

private:
    struct Drive {
        std::string root;    // host path without trailing '/' ("" = "/")
        std::string cwd;     // below the root, '/'-separated, "" = root
    };
    // Splits "D:\A\B" into the drive and the absolute host directory parts.
    bool split(std::string_view dos_path, char& drive, std::vector<std::string>& parts) const;
    std::string host_of(char drive, const std::vector<std::string>& parts) const;

    std::map<char, Drive> drives_;
    char drive_ = 'C';
    std::map<int, std::unique_ptr<File>> handles_;
    int next_handle_ = 5;
    int ferror_ = 0;
};

// True when name matches a DOS wildcard mask (* and ?, case-blind; "*.*"
// matches names without a dot too).
bool dos_wildcard_match(std::string_view mask, std::string_view name);

// MEMORY(0): free memory in kilobytes as a DOS program would see it
// (capped at 640 KB conventional memory less what the program holds).
long memory_kb(int kind = 0);
// SECONDS(): seconds since midnight, hundredths. TIME(): "hh:mm:ss".
// DATE(): today as a julian day number. Local time.
double seconds_since_midnight();
std::string time_text();
long today_julian();

}  // namespace xb
