/*
 * Reads and writes whole text files through memoread() and memowrit(), converting between CP437
 * and the file's code page.
 */
#include "runtime/os/text_file.h"

namespace xb {

std::string read_text_file(const FileSystem& fs, std::string_view dos_name, TextCodePage tp) {
    return text_from_file(fs.memoread(dos_name), tp);
}

bool write_text_file(FileSystem& fs, std::string_view dos_name, std::string_view cp437, TextCodePage tp) {
    return fs.memowrit(dos_name, text_to_file(cp437, tp));
}

}  // namespace xb
