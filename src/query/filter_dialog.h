// SETZE_FILT: the filter and index switch with its condition dialog, and
// FILTERHELP, the builder variant bound to F1 while the condition is read.
//
// While the mode is on, the call switches it off at once. While it is off,
// a one-line dialog reads a condition (filter) or key expression (index);
// the field's check (_VALI case 7) applies it. A condition the engine
// rejects reaches the error handlers with kind "FILTER" or "INDEX", which
// restore table and screen from the recovery snapshot and break back into
// the dialog's own recovery point: the dialog asks again with the text.
// On success the entry ends in "EIN", the status line shows the mode, and
// while the filter mode is on _ANZFILTER holds the number of records that
// pass (deleted ones included), the record pointer left at the end.
#pragma once

#include <string>

#include "runtime/value/value.h"
#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

// The dialog's parameters and its own variables, which the builder and
// the check read.
struct ConditionDialog {
    std::string colour;      // _COLOR
    int z1 = 12, s1 = 4;     // _Z1, _S1
    std::string colour3;     // _COLOR3: the builder's list colour
    int zz1 = 3, ss1 = 2;    // _ZZ1, _SS1
    bool ifart = true;       // _IFART: true filter, false index
    xb::Value filter;        // _FILTER (70 characters)
    int zs1 = 0;             // _ZS1
    bool filterok = false;   // _FILTEROK: the check carried the operation out
    bool counted = false;    // _ANZFILTER counted for the filter just set
};

bool setze_filt(App& app, MenuContext& menu, ConditionDialog& dialog);

// F1 in the condition dialog.
void filterhelp(App& app, ConditionDialog& dialog);

// Counts the records that pass the filter into _ANZFILTER under the notice
// "Die Datensätze werden gerade gefiltert..."; the pointer is left at the
// end. The filter is counted as the FOR condition of COUNT, which the engine
// tests straight on the record bytes, and set again afterwards.
long count_filtered(App& app);

// PROZ2_5 and PROZ2_7.
void proz2_5(App& app, MenuContext& menu);
void proz2_7(App& app, MenuContext& menu);

}  // namespace karteo
