// The record form (ANFUEGEN): appending records ("^Datensatz anfügen",
// PROZ2_2) and changing them ("D^atensatz ändern", PROZ2_3), ten fields a
// page, memo fields through the memo editor (_MEMOTEST, _MEMOINPUT).
//
// Append mode: a new record exists from the moment the first memo row is
// left or the form is stored by Enter on the last field of the last page;
// a form left with Esc before either leaves the table as it was. Change
// mode asks the record number first; PgUp and PgDn move to the previous or
// next record not marked deleted, Del marks the shown record deleted and
// moves on (a tone at either end), each dropping what was typed. SET
// DELETED is on while the form is open and off afterwards.
//
// Under a relation the form lists the combined field list (app/relation.h):
// memo rows show " <Memo>" and have no entry, and the related table's
// fields are read from the child record the relation points at and stored
// into it; a new form, or a changed record without a child record, appends
// a child record with the parent's key value. Both tables are written
// through.
#pragma once

#include "app/app.h"
#include "ui/menu.h"

namespace karteo {

bool anfuegen(App& app, const std::string& colour, int row, int col, bool change);

void proz2_2(App& app, MenuContext& menu);
void proz2_3(App& app, MenuContext& menu);

}  // namespace karteo
