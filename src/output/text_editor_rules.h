// Rules of the text editor (_TEXTEDITO), free of screen and disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karteo {

constexpr std::uint64_t kTextEditorLimit = 15000;

// A file the editor does not open: more than 15000 bytes, or its size plus
// 1 KB at least the free memory (free_kb kilobytes).
bool text_too_large(std::uint64_t size, long free_kb);
// Tables are not edited as text: a mask whose last three characters are "DBF".
bool is_table_mask(std::string_view mask);
// The saved text: every tab replaced by 5 blanks.
std::string tabs_to_blanks(std::string_view text);

}  // namespace karteo
