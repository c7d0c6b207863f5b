#include "output/print_helpers_rules.h"

namespace karteo {

namespace {

bool starts_with_chr(std::string_view piece) {
    if (piece.size() < 3) return false;
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return up(piece[0]) == 'C' && up(piece[1]) == 'H' && up(piece[2]) == 'R';
}

std::string_view ltrim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

std::string_view alltrim(std::string_view s) {
    s = ltrim(s);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string footer(const std::string& versi1, const std::string& versi2, int page, int blanks) {
    return maker_notice(versi1) + " / Ausdruck von " + versi2 + std::string(static_cast<std::size_t>(blanks), ' ') +
           "Seite -" + std::to_string(page) + "-";
}

}  // namespace

std::vector<MakroPiece> makro_pieces(std::string_view text) {
    std::vector<MakroPiece> pieces;
    std::string_view rest = text;
    for (auto plus = rest.find('+'); plus != std::string_view::npos; plus = rest.find('+')) {
        rest = ltrim(rest);
        plus = rest.find('+');
        std::string_view piece = rest.substr(0, plus);
        pieces.push_back({std::string(piece), starts_with_chr(piece)});
        rest = rest.substr(plus + 1);
    }
    std::string_view last = alltrim(rest);
    if (!last.empty()) pieces.push_back({std::string(last), starts_with_chr(last)});
    return pieces;
}

std::string maker_notice(const std::string& versi1) { return "(C) " + versi1 + " Karteo Software"; }

std::string list_footer(const std::string& versi1, const std::string& versi2, int page) {
    return footer(versi1, versi2, page, 13);
}

std::string label_footer(const std::string& versi1, const std::string& versi2, int page) {
    return footer(versi1, versi2, page, 15);
}

}  // namespace karteo
