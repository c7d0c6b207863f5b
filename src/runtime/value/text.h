// The CP437 text helpers behind TRIM/RTRIM, LTRIM, ALLTRIM and UPPER, for
// the function library and for program code alike.
//
// Only the blank (32) is trimmed, as the xBase functions do; UPPER maps
// every byte through the CP437 case table (umlauts included). The *_view
// forms return a view into their argument and allocate nothing.
#pragma once

#include <string>
#include <string_view>

#include "runtime/value/cp437.h"

namespace xb {

constexpr std::string_view trim_view(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
constexpr std::string_view ltrim_view(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}
constexpr std::string_view alltrim_view(std::string_view s) { return ltrim_view(trim_view(s)); }

// TRIM (= RTRIM): without trailing blanks.
inline std::string trim(std::string_view s) { return std::string(trim_view(s)); }
// LTRIM: without leading blanks.
inline std::string ltrim(std::string_view s) { return std::string(ltrim_view(s)); }
// ALLTRIM: without leading and trailing blanks.
inline std::string alltrim(std::string_view s) { return std::string(alltrim_view(s)); }
// UPPER: every byte through the CP437 upper-case table.
inline std::string upper(std::string_view s) { return cp437_upper_text(s); }

}  // namespace xb
