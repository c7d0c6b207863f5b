// The layout of the ASCII export file, free of screen and files: the list
// layout without page breaks, footers and control sequences. Lines are
// separated by CR LF, the last has none and no end mark follows:
//   line 1      the heading (margin included, centred), if any;
//   line 4 / 0  the column headers, with / without a heading, if wanted;
//   then one data line per record directly after that (line 5 or 1; line
//   4 with a heading only, line 0 with neither);
//   the dash, sums and dash lines directly after the last data line.
#pragma once

#include <string>
#include <vector>

#include "output/list_print_rules.h"
#include "output/print_helpers_rules.h"

namespace karteo {

struct ExportSetup {
    std::string heading;   // trimmed at both ends; "" for none
    bool headers = false;  // column headers on
    std::string zeilfeld;  // header_line()
    int leftpos = 0;
};

class ExportLines {
public:
    ExportLines(PrintSink& out, ExportSetup setup);
    void begin();
    void record(std::string_view line);
    void sums(const std::string& dashes, const std::string& sums);

private:
    PrintSink& out_;
    ExportSetup s_;
    std::string margin_;
    int zeile_ = -1;
};

// The export's columns: a name longer than 12 characters (a relation's
// child field) is cut to its first 12 for the column header.
std::vector<ListColumn> export_columns(std::vector<ListColumn> cols);

// The export file's name: the trimmed file-name field + ".TXT".
std::string export_file_name(const std::string& field);

}  // namespace karteo
