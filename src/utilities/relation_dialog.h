// Relations: the menu action "Relation" (PROZ5_2) with DO_RELATIO and
// _RELDEF, which link the open table (the parent) with a child table of the
// directory through a key field, and _NEWDATEI, which writes the combined
// records of the active relation into a new table ("Speichern unter").
//
// While a relation is active the child is open in the area _RELSEL, indexed
// on the key into its base name + ".NTX" (the relation's index: it stays on
// disk), and the combined field list is app.globals()._rfields
// (app/relation.h gives it to the dialogs that list fields).
#pragma once

#include <string>
#include <vector>

#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

bool do_relatio(App& app, int top, int left, const std::string& colour);
// Creates and opens the candidate table _DIR + "_rel_dbf.dbf" (one field
// _RELDBF C12) in the current area; candidates: the tables it will list,
// which its scratch structure table must not be named like.
bool _reldef(App& app, const std::vector<std::string>& candidates);
// The combined records of the active relation (deleted parent records
// skipped, the parent's order and filter followed) into _DIR + name.
bool _newdatei(App& app, const std::string& name);

void proz5_2(App& app, MenuContext& menu);

}  // namespace karteo
