// The label layout, free of screen and printer: one label per record, the
// chosen fields one below the other from row 1, each label followed by
// `spacing` empty rows, no label line below row pagelen - 1, the footer on
// row pagelen of every page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/print_helpers_rules.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace karteo {

struct LabelSetup {
    int leftpos = 0;          // _LEFTPOS
    std::string font;         // _SCHRIFT turned into characters ("" sends nothing)
    int pagelen = 63;         // _PAGELEN: footer row
    int spacing = 3;          // _EABSTAND
    int lines = 1;            // _ETIKZ: chosen fields = lines per label
    std::function<std::string(int page)> footer;
};

// A label of `lines` lines fits above the footer of a page of pagelen rows.
bool label_fits_page(int lines, int pagelen);

// A label line's text: numeric STR(value, length, decimals), date DTOC,
// logical ".T."/".F.", character the stored value.
std::string label_value(const xb::Value& v, int length, int decimals, const xb::Settings& settings);

class LabelPages {
public:
    LabelPages(PrintSink& out, LabelSetup setup);
    // Position (0, 0), the font sequence.
    void begin();
    // One label: its lines in order.
    void label(const std::vector<std::string>& lines);
    // After every record, deleted ones too: a page that cannot take a whole
    // label more gets its footer.
    void page_check();
    // The last footer, the printer reset (ESC E), EJECT.
    void end();
    int pages() const { return nrseite_; }

private:
    void footer();
    PrintSink& out_;
    LabelSetup s_;
    std::string margin_;
    int zeile_ = 1;
    int nrseite_ = 0;
};

}  // namespace karteo
