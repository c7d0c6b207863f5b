/*
 * Places the export's lines by row number on a PrintSink. begin() must come first, then record()
 * for each row, and sums() last; zeile_ carries the last row used between them.
 */
#include "output/ascii_export_rules.h"

#include "runtime/value/text.h"
#include "ui/layout.h"

namespace karteo {

// margin_ reads s_, not the moved-from setup, so s_ must stay declared before margin_.
ExportLines::ExportLines(PrintSink& out, ExportSetup setup)
    : out_(out), s_(std::move(setup)), margin_(static_cast<std::size_t>(s_.leftpos), ' ') {}

void ExportLines::begin() {
    zeile_ = -1;
    if (!s_.heading.empty()) {
        zeile_ = 1;
        const std::string text = margin_ + s_.heading;
        out_.say(1, center_column(static_cast<int>(text.size())), text);
        zeile_ = 3;
    }
    if (s_.headers) {
        ++zeile_;
        out_.say(zeile_, 0, margin_ + s_.zeilfeld);
    }
}

void ExportLines::record(std::string_view line) {
    ++zeile_;
    // The margin as the move to its column: the same bytes on a new row.
    out_.say(zeile_, s_.leftpos, line);
}

// Leaves zeile_ unchanged, so a record() after it would land on the first dash line.
void ExportLines::sums(const std::string& dashes, const std::string& sums) {
    out_.say(zeile_ + 1, s_.leftpos, dashes);
    out_.say(zeile_ + 2, s_.leftpos, sums);
    out_.say(zeile_ + 3, s_.leftpos, dashes);
}

std::vector<ListColumn> export_columns(std::vector<ListColumn> cols) {
    for (ListColumn& c : cols)
        if (c.name.size() > 12) c.name.resize(12);
    return cols;
}

std::string export_file_name(const std::string& field) { return xb::alltrim(field) + ".TXT"; }

}  // namespace karteo
