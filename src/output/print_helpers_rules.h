// The pure parts of the printer helpers: splitting an escape-sequence text
// into its pieces (MAKRO) and the page footers of lists and labels.
//
// An escape-sequence text is a list of pieces joined by "+". A piece whose
// first three characters are "CHR" (any case) is an expression to evaluate;
// every other piece is sent literally. Leading blanks of every piece are
// ignored; trailing blanks are kept, except on the last piece, which is
// trimmed at both ends. A "+" therefore cannot be sent literally.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karteo {

// Where the page engines of lists, labels and the export write: positioned
// output (@ row, col SAY on the printer), a control sequence sent where the
// head stands without moving the print position (ESC_DRUCKE), EJECT.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    virtual void say(int row, int col, std::string_view text) = 0;
    virtual void send(const std::string& sequence) = 0;
    virtual void eject() = 0;
};

struct MakroPiece {
    std::string text;
    bool evaluate = false;  // a CHR(...) expression
    bool operator==(const MakroPiece&) const = default;
};

// The pieces in order; an empty or blank text gives none.
std::vector<MakroPiece> makro_pieces(std::string_view text);

// The maker notice that begins every page footer.
std::string maker_notice(const std::string& versi1);
// Footer of a list page: notice + " / Ausdruck von " + title + 13 blanks +
// "Seite -n-".
std::string list_footer(const std::string& versi1, const std::string& versi2, int page);
// Footer of a label page: as the list's, with 15 blanks before "Seite".
std::string label_footer(const std::string& versi1, const std::string& versi2, int page);

}  // namespace karteo
