/*
 * Translates drive arguments to numbers and uses them to query, change or probe drives of the
 * mapped file system. chdrive and drivereadw both go through drive_number, but only drivereadw
 * accepts 0 as the current drive.
 */
#include "ui/native/drives.h"

#include "runtime/os/file.h"

namespace karteo::native {

int drive_number(std::span<const xb::Value> args) {
    if (args.empty()) return 0;
    if (args.size() > 1) return -1;
    const xb::Value& a = args[0];
    if (a.is_nil()) return 0;
    // Keeping the low byte turns 257 into 1 and -1 into 255; the callers then refuse anything
    // above 26.
    if (a.type() == xb::Type::N) return static_cast<int>(static_cast<long>(a.number_value()) & 0xFF);
    if (a.type() != xb::Type::C) return -1;
    if (a.text().empty()) return 0;
    unsigned char c = static_cast<unsigned char>(a.text()[0]);
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    return -1;
}

std::string drivename(const xb::FileSystem& fs) { return std::string(1, fs.current_drive()); }

bool chdrive(xb::FileSystem& fs, std::span<const xb::Value> args) {
    int n = drive_number(args);
    if (n <= 0 || n > 26) return false;
    // Number 3 gives 'C'; the range test above keeps the result within A to Z.
    char letter = static_cast<char>('A' + n - 1);
    if (!fs.drive_exists(letter)) return false;
    fs.set_drive(letter);
    return fs.current_drive() == letter;
}

int chdir(xb::FileSystem& fs, const xb::Value& path) {
    if (path.type() != xb::Type::C || path.text().empty()) return -3;
    std::string host = fs.to_host(path.text());
    // Existence is tested before access, so a missing directory reports -3 and only an existing
    // one that can't be entered reports -5.
    if (!xb::host_is_dir(host)) return -3;
    if (!xb::host_can_enter(host)) return -5;
    return fs.change_dir(path.text()) ? 0 : -3;
}

bool drivereadw(xb::FileSystem& fs, std::span<const xb::Value> args) {
    int n = drive_number(args);
    if (n < 0 || n > 26) return false;
    char letter = n == 0 ? fs.current_drive() : static_cast<char>('A' + n - 1);
    if (!fs.drive_exists(letter)) return false;
    std::string dir = std::string(1, letter) + ":\\" + fs.curdir(letter);
    // A backslash is added only if none is there, so an empty current directory gives "C:\" and
    // not a doubled one.
    if (dir.back() != '\\') dir += '\\';
    // A name no user file is likely to carry; if it exists, try another.
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string probe = dir + "_$W" + std::to_string(attempt) + "._$";
        if (fs.file_exists(probe)) continue;
        int h = fs.fcreate(probe, 0);
        if (h < 0) return false;
        fs.fclose(h);
        // The probe is closed before it is erased, and a probe that can't be removed counts as
        // failure.
        return fs.erase(probe);
    }
    return false;
}

}  // namespace karteo::native
