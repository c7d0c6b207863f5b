// Text files in the text code page (Settings::text_code_page): what the
// text editor, the ASCII export and import read and write. The program's
// text is CP437; the file holds it in the chosen code page or UTF-8. Limits
// and columns count characters of the converted text, that is bytes of the
// CP437 text these functions hand over (text_file_length() counts them in a
// file's bytes without converting).
#pragma once

#include <string>
#include <string_view>

#include "runtime/os/filesystem.h"
#include "runtime/value/code_page.h"

namespace xb {

// MEMOREAD of a text file: its text as CP437 ("" when it cannot be read).
std::string read_text_file(const FileSystem& fs, std::string_view dos_name, TextCodePage tp);
// MEMOWRIT of CP437 text into a text file (replaced atomically); false when
// it cannot be written.
bool write_text_file(FileSystem& fs, std::string_view dos_name, std::string_view cp437, TextCodePage tp);

}  // namespace xb
