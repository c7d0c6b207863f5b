/*
 * Splits escape-sequence texts into literal and CHR pieces, and builds the page footers, which
 * differ between lists and labels only in the blanks before the page number.
 */
#include "output/print_helpers_rules.h"

#include "runtime/value/text.h"

namespace karteo {

namespace {

bool starts_with_chr(std::string_view piece) { return xb::upper(piece.substr(0, 3)) == "CHR"; }

// blanks must not be negative, since the cast would make it a huge count; the callers pass 13 and
// 15.
std::string footer(const std::string& versi1, const std::string& versi2, int page, int blanks) {
    return maker_notice(versi1) + " / Ausdruck von " + versi2 + std::string(static_cast<std::size_t>(blanks), ' ') +
           "Seite -" + std::to_string(page) + "-";
}

}  // namespace

std::vector<MakroPiece> makro_pieces(std::string_view text) {
    std::vector<MakroPiece> pieces;
    std::string_view rest = text;
    for (auto plus = rest.find('+'); plus != std::string_view::npos; plus = rest.find('+')) {
        rest = xb::ltrim_view(rest);
        // Searched again because trimming moves the plus sign: in "  A+B" it goes from index 3 to
        // 1.
        plus = rest.find('+');
        std::string_view piece = rest.substr(0, plus);
        pieces.push_back({std::string(piece), starts_with_chr(piece)});
        rest = rest.substr(plus + 1);
    }
    std::string_view last = xb::alltrim_view(rest);
    // Only an empty last piece is dropped: "A+" gives just A, while "A++B" gives A, an empty
    // literal and B.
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
