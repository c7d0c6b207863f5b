// Input validation of the dialogs' form fields (_VALI cases 1 to 6) and the
// three standard refusal messages (_WRONGINPU).
//
// A check returns true when the field may be left and false to keep the
// cursor in it; a refusal has shown its message (with its tone) and switched
// the cursor on. Cases 1 to 4 check the cells of the structure editor and
// work on the structure table, which must be the current table (columns
// FIELD_NAME, FIELD_TYPE, FIELD_LEN, FIELD_DEC); the record pointer is where
// it was when they return. Case 5 checks a table name and leaves the current
// drive and directories as it found them. Case 6 changes drive, directory,
// SET DEFAULT, _DIR and the directory row on success only. All cases read
// the last key (LASTKEY()) of the READ that calls them.
//
// The decisions themselves are in validation_rules.h.
#pragma once

#include <functional>
#include <string>

#include "runtime/value/value.h"
#include "app/app.h"

namespace karteo {

// _WRONGINPU(nr): 1 "Ihre Eingabe ist nicht korrekt!", 2 "Dieser Feldname
// ist schon vorhanden!", 3 "Der Feldbezeichner muß mit einem Buchstaben
// beginnen!". A box without buttons for up to 3 seconds or until a key.
void _wronginpu(App& app, int nr);

// Case 1: field name of structure row `row` (record number of the row).
bool vali_field_name(App& app, const std::string& entry, long row);
// Case 2: type letter.
bool vali_field_type(App& app, const std::string& entry);
// Case 3: length.
bool vali_field_length(App& app, double length);
// Case 4: decimals, against FIELD_LEN of the current row.
bool vali_field_decimals(App& app, double decimals);
// Case 5: table name; asks before an existing file is overwritten.
bool vali_table_name(App& app, const std::string& entry);
// Case 6: directory; on success the new directory is current everywhere.
bool vali_directory(App& app, const std::string& entry);

// Case 7, the condition of the filter and index dialog: only Enter
// carries it out. Empty: refused with its message. Otherwise, after the
// drive write test, the filter is set (filter) or build_index runs with the
// trimmed key (index) with _SHOWBALKE set, the table goes to its first
// record, and the mode flag is set. A condition the engine rejects raises
// its run-time error for the dialog's recovery.
struct ConditionQuery {
    bool filter = true;  // _IFART
    std::function<void(const std::string&)> build_index;
    // Filter: counts the records that pass once the filter is set and
    // leaves the pointer at the end. When none passes, the first record
    // is not sought again (the count was that search).
    std::function<long()> count_filter;
};
bool vali_condition(App& app, const std::string& entry, const ConditionQuery& query);

// _VALI(case, value, value1, value2) for the cases above; every other case
// number returns true (the query cases run through their dialogs, which
// hand over their own context).
bool _vali(App& app, int nr, const xb::Value& value, const xb::Value& value1 = {},
           const xb::Value& value2 = {});

}  // namespace karteo
