// The characters of the table code pages besides 437 (generated data; see
// tools/code_pages/gen_code_page_tables.py). Internal to code_page.cpp.
#pragma once

#include <cstddef>

namespace xb::code_page_data {

// Unicode code point of bytes 0x80-0xFF; an unassigned byte carries its C1
// control code point (0x80-0x9F), which no other code page shares.
extern const char32_t unicode_850[128], unicode_852[128], unicode_866[128];
extern const char32_t unicode_1250[128], unicode_1251[128], unicode_1252[128];
// Upper-case byte of bytes 0x80-0xFF within the same code page.
extern const unsigned char upper_850[128], upper_852[128], upper_866[128];
extern const unsigned char upper_1250[128], upper_1251[128], upper_1252[128];

// A character and its nearest equivalent, sorted by character.
struct NearestPair {
    char32_t from, to;
};
extern const NearestPair nearest[];
extern const std::size_t nearest_count;

}  // namespace xb::code_page_data
