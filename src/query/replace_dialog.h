// ERSETZEN, "E^rsetzen" of the "Suchen/Löschen" pull-down: fills one field
// of every record (or of those a restriction picks) with the value of an
// expression evaluated for each record; its check (_VALI case 9, three
// lines told apart by the cursor's row), the builder variant ERSETZHELP and
// the action PROZ3_9.
//
// The value is tried on every record of the scope before any is written: a
// value that fails (a division by zero, a text for a numeric field, a
// number too wide for the field) in any record changes no record, and the
// dialog's four-line message then holds as it stands. The trial writes
// each value into a one-record scratch table (_DIR + "_temp1.dbf") with a
// copy of the field, so that it meets the very checks of the real write.
#pragma once

#include <string>

#include "runtime/value/value.h"
#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

struct ReplaceDialog {
    std::string colour;       // _COLOR
    int z1 = 12, s1 = 4;      // _Z1, _S1
    std::string colour3;      // _COLOR3
    int zz1 = 3, ss1 = 2;     // _ZZ1, _SS1
    xb::Value ersetz1;        // _ERSETZ1: field name, 12 characters
    xb::Value ersetz2;        // _ERSETZ2: value expression, 70
    xb::Value ersetz3;        // _ERSETZ3: restriction, 70
    bool filterok = false;    // _FILTEROK
};

bool ersetzen(App& app, ReplaceDialog& d);
// F1 on any of the three lines: the builder on the active line's text.
void ersetzhelp(App& app, ReplaceDialog& d);
// _VALI case 9 for the line being left: row is the field's screen row
// (ROW() at the field), which tells the line from _Z1.
bool vali_replace(App& app, ReplaceDialog& d, int row, const std::string& field, const std::string& value,
                  const std::string& restriction);

void proz3_9(App& app, MenuContext& menu);

}  // namespace karteo
