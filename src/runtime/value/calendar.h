// Calendar arithmetic for the hot paths: the proleptic Gregorian date of a
// julian day number, inline, as multiplications and shifts by constants.
//
// ymd_from_julian_fast() gives exactly what ymd_from_julian() (value.h)
// gives, for every day number it accepts (1 to kFastJulianLimit, far past
// the year 9999); outside that range it returns false and sets nothing.
#pragma once

#include <cstdint>

namespace xb {

constexpr long kFastJulianLimit = 200000000L;

inline bool ymd_from_julian_fast(long j, int& year, int& month, int& day) {
    if (j < 1 || j > kFastJulianLimit) return false;
    // Days counted from a 1 March 4800 years before year 0, so that leap
    // days fall at the end of each counted year, and each step is a
    // multiplication and shift by constants instead of a division.
    const std::uint32_t n = static_cast<std::uint32_t>(j + 32044);
    const std::uint32_t n1 = 4 * n + 3;
    const std::uint32_t century = n1 / 146097;
    const std::uint32_t in_century = n1 % 146097 / 4;
    const std::uint64_t p = std::uint64_t{2939745} * (4 * in_century + 3);
    const std::uint32_t in_years = static_cast<std::uint32_t>(p >> 32);
    const std::uint32_t in_year = static_cast<std::uint32_t>(p) / 2939745 / 4;  // days since 1 March
    const std::uint32_t md = 2141 * in_year + 197913;
    const std::uint32_t m = md >> 16;
    const bool next_year = in_year >= 306;  // January or February
    year = static_cast<int>(100 * century + in_years + (next_year ? 1 : 0)) - 4800;
    month = static_cast<int>(next_year ? m - 12 : m);
    day = static_cast<int>((md & 0xFFFF) / 2141 + 1);
    return true;
}

}  // namespace xb
