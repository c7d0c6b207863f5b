/*
 * Decides which files the text editor accepts and turns the edited text into the form it is saved
 * in.
 */
#include "output/text_editor_rules.h"

namespace karteo {

bool text_too_large(std::uint64_t size, long free_kb) {
    // Zero or negative free_kb counts as no memory and refuses even an empty file. With 15 KB
    // (15360 bytes) a size of 14335 passes and 14336 does not.
    const std::uint64_t free_bytes = free_kb > 0 ? static_cast<std::uint64_t>(free_kb) * 1024 : 0;
    return size + 1024 >= free_bytes || size > kTextEditorLimit;
}

bool is_table_mask(std::string_view mask) {
    std::size_t n = mask.size();
    while (n > 0 && mask[n - 1] == ' ') --n;
    if (n < 3) return false;
    std::string last(mask.substr(n - 3, 3));
    for (auto& c : last)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return last == "DBF";
}

std::string tabs_to_blanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            out += "     ";
        else
            out += c;
    }
    return out;
}

}  // namespace karteo
