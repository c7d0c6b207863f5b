// Delete, recall, pack and zap (the "Suchen/Löschen" entries 5 to 8):
// LOG_LOESCH, its check (_VALI case 8), the builder variant DELETEHELP and
// the actions PROZ3_5 to PROZ3_8.
//
// A delete or recall by condition first tries the condition on every record
// it reaches (all records, or those that pass an active filter) and only
// then marks or unmarks them: a condition that fails on any record (a
// division by zero in one record) changes no record at all, and the
// dialog's message ("... ist fehlerhaft!") then holds as it stands. PACK
// goes through the engine's crash-safe rewrite, which rebuilds the open
// indexes in the same commit.
#pragma once

#include <string>

#include "runtime/value/value.h"
#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

struct DeleteDialog {
    std::string colour;       // _COLOR
    int z1 = 12, s1 = 4;      // _Z1, _S1
    std::string colour3;      // _COLOR3
    int zz1 = 3, ss1 = 2;     // _ZZ1, _SS1
    int ifart = 2;            // _IFART: 2 delete, 3 recall
    xb::Value loesch;         // _LOESCH (70 characters)
    bool filterok = false;    // _FILTEROK
};

bool log_loesch(App& app, DeleteDialog& d);
// F1 in the delete and recall dialog.
void deletehelp(App& app, DeleteDialog& d);
// _VALI case 8.
bool vali_delete(App& app, DeleteDialog& d, const std::string& entry);

void proz3_5(App& app, MenuContext& menu);
void proz3_6(App& app, MenuContext& menu);
void proz3_7(App& app, MenuContext& menu);
void proz3_8(App& app, MenuContext& menu);

}  // namespace karteo
