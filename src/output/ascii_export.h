// The ASCII export (ASCII_EXPO) and the menu action "Daten-Export (ASCII)"
// (PROZ4_3): the chosen fields of every record that is not deleted, one
// fixed-column line per record, into name + ".TXT" in the current
// directory (layout in ascii_export_rules.h).
//
// The file is written under a new name through the printer channel and put
// in place of any earlier file of that name only when it is complete; a
// failure to create, write or put it in place goes through the printer
// error handler (retry or abandon) and leaves an earlier file as it was.
#pragma once

#include <string>
#include <vector>

#include "output/ascii_export_rules.h"
#include "output/field_order_rules.h"
#include "output/list_print_rules.h"
#include "runtime/value/value.h"
#include "app/app.h"
#include "app/action_table.h"

namespace karteo {

// The writing part of the export: the chosen fields of s as the job lays
// them out into the DOS file `file`, put in place only when complete.
struct ExportJob {
    std::vector<ListColumn> cols;
    LineLayout layout;
    ExportSetup setup;
    bool sums = false;
};
void write_export(App& app, const OrderState& s, const ExportJob& job, const std::string& file);

// True when the file was written.
bool ascii_expo(App& app, const std::string& colour, int top, int left);
void proz4_3(App& app, MenuContext& menu);

// The VALID of the file-name field: _CHECK case 2 (asks before an existing
// name + ".TXT" is overwritten).
bool export_name_check(App& app, const xb::Value& name);

}  // namespace karteo
