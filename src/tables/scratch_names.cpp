/*
 * Finds a file name for a temporary table that hits neither the tables in use nor the files
 * present. parts_of cuts names into upper-case base and extension, collides and on_disk_has
 * compare them, and scratch_table_name numbers the wanted name until both find nothing.
 */
#include "tables/scratch_names.h"

#include "runtime/value/cp437.h"
#include "runtime/value/text.h"

namespace karteo {

namespace {

struct Parts {
    std::string base;  // upper case, without directory and extension
    std::string ext;   // upper case, the dot included
};

// A table's name without an extension names a ".DBF"; a file's name stands.
Parts parts_of(std::string_view name, bool table_name = true) {
    std::string n = xb::cp437_upper_text(xb::alltrim(std::string(name)));
    const auto cut = n.find_last_of("\\:/");
    if (cut != std::string::npos) n = n.substr(cut + 1);
    // The directory is cut off by now, so a dot in it cannot be taken for the extension.
    // "C:\DATEN\kunden" gives KUNDEN and .DBF.
    const auto dot = n.find('.');
    if (dot == std::string::npos) return {n, table_name ? ".DBF" : ""};
    return {n.substr(0, dot), n.substr(dot)};
}

bool collides(const Parts& want, const std::vector<std::string>& taken, bool memo) {
    for (const auto& t : taken) {
        const Parts p = parts_of(t);
        // A blank entry names no table and must not block a name.
        if (p.base.empty()) continue;
        if (p.base == want.base && (memo || p.ext == want.ext)) return true;
    }
    return false;
}

bool on_disk_has(const Parts& want, const std::vector<std::string>& on_disk, bool memo) {
    for (const auto& f : on_disk) {
        const Parts p = parts_of(f, false);
        // With memo, _TEMP.DBT on disk blocks "_temp.dbf" even when there is no _TEMP.DBF.
        if (p.base == want.base && (p.ext == want.ext || (memo && p.ext == ".DBT"))) return true;
    }
    return false;
}

}  // namespace

std::string scratch_table_name(std::string_view wanted, const std::vector<std::string>& taken, bool memo,
                               const std::vector<std::string>& on_disk) {
    const std::string w(wanted);
    Parts want = parts_of(w);
    if (!collides(want, taken, memo) && !on_disk_has(want, on_disk, memo)) return w;
    // The spelling of wanted is kept: its name before the dot, then the digits.
    const auto cut = w.find_last_of("\\:/");
    const auto dot = w.find('.', cut == std::string::npos ? 0 : cut + 1);
    const std::string head = dot == std::string::npos ? w : w.substr(0, dot);
    const std::string tail = dot == std::string::npos ? std::string() : w.substr(dot);
    const std::string upper_base = want.base;
    // With _TEMP.DBF and _TEMP1.DBF on disk, n = 1 collides and n = 2 returns "_temp2.dbf". Both
    // lists are finite, so a free number is reached.
    for (int n = 1;; ++n) {
        want.base = upper_base + std::to_string(n);
        if (!collides(want, taken, memo) && !on_disk_has(want, on_disk, memo)) return head + std::to_string(n) + tail;
    }
}

std::string table_alias_of(std::string_view name) { return parts_of(name).base; }

}  // namespace karteo
