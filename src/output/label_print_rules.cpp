/*
 * Lays labels on pages by counting rows: label writes its lines at zeile_ and moves past the
 * spacing, page_check closes a page without room for another label, and end closes a page already
 * begun.
 */
#include "output/label_print_rules.h"

namespace karteo {

bool label_fits_page(int lines, int pagelen) { return lines >= 1 && lines <= pagelen - 1; }

std::string label_value(const xb::Value& v, int length, int decimals, const xb::Settings& settings) {
    switch (v.type()) {
        case xb::Type::N: return xb::format_number(v.number_value(), length, decimals);
        case xb::Type::D: return xb::dtoc(v.julian(), settings);
        case xb::Type::L: return v.logical_value() ? ".T." : ".F.";
        case xb::Type::C:
        case xb::Type::M: return v.text();
        case xb::Type::Nil: break;
    }
    return "";
}

LabelPages::LabelPages(PrintSink& out, LabelSetup setup)
    : out_(out), s_(std::move(setup)), margin_(static_cast<std::size_t>(s_.leftpos), ' ') {}

void LabelPages::begin() {
    out_.say(0, 0, "");
    zeile_ = 1;
    if (!s_.font.empty()) out_.send(s_.font);
    nrseite_ = 0;
}

void LabelPages::label(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        out_.say(zeile_, 0, margin_ + line);
        ++zeile_;
    }
    zeile_ += s_.spacing;
}

void LabelPages::footer() {
    ++nrseite_;
    out_.say(s_.pagelen, 0, s_.footer ? s_.footer(nrseite_) : "");
}

// With pagelen 63 and 5 lines, row 58 still leaves 58 to 62; row 59 is one short, so the footer
// follows.
void LabelPages::page_check() {
    // Rows zeile .. pagelen - 1 are left above the footer.
    if (s_.pagelen - zeile_ < s_.lines) {
        footer();
        zeile_ = 1;
    }
}

void LabelPages::end() {
    // Row 1 means nothing was written since the last footer, so no empty page is added.
    if (zeile_ > 1) footer();
    out_.send("\x1B" "E");
    out_.eject();
}

}  // namespace karteo
