// The relation as the dialogs use it: the field list they offer (the
// combined list while a relation is active, else the current table's own
// fields) and the area and field a listed name stands for.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "app/relation_state.h"

namespace karteo {

// The combined list while _RELOK, else the current area's fields.
std::vector<RelField> field_list(App& app);

// The area and field index a name of the list refers to: a child entry
// ("Kunden->Name") to the child's area (_RELSEL), any other name to the
// current area. index -1 when there is no such field.
struct FieldRef {
    xb::WorkArea* area = nullptr;
    int index = -1;
};
FieldRef resolve_field(App& app, const std::string& name);

// _NEWDATEI (utilities/relation_dialog.h) through its hook, for the save
// as of the tables folder: writes the combined records of the active
// relation into _DIR + name. False when no hook is set.
bool run_newdatei(App& app, const std::string& name);

// The relation is set off: the child's area closed, the parent's
// relations cleared, _RELOK false. The parent stays open and current.
void end_relation(App& app);

}  // namespace karteo
