// The three searches of the "Suchen/Löschen" pull-down (SUCHESEQ,
// SUCHESOUND, SUCHEINDEX), their checks (_VALI cases 10 and 11), the
// builder variant SUCHHELP and the exact comparison switch.
//
// A search copies every record it finds into the result table (see
// search_result.h), shows it read-only and erases it. The sequential search
// takes any condition; the index search builds "I_" + alias on a picked
// field (with the progress box) and collects the run of equal keys from the
// first match; the phonetic search does the same on "i_sound", the index of
// the field's phonetic code. Both leave the index mode off and every index
// of the area closed. A condition the engine rejects reaches the error
// handlers with kind "SUCHEN" or "INDEX" and the dialog asks again.
#pragma once

#include <string>

#include "runtime/db/workspace.h"
#include "runtime/value/value.h"
#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

// The dialogs' parameters and their own variables, which the builder and
// the checks read.
struct SearchDialog {
    std::string colour;        // _COLOR
    int z1 = 12, s1 = 4;       // _Z1, _S1
    std::string colour3;       // _COLOR3
    int zz1 = 3, ss1 = 2;      // _ZZ1, _SS1
    xb::Value such;            // _SUCH
    std::string such1, hoch;   // _SUCH1, _HOCH
    xb::FieldInfo field;       // the picked field (_FTYPE[_WAHL1] is its type)
    bool filterok = false;     // _FILTEROK
    int snr = 0, snr1 = 0;     // _SNR, _SNR1
    long fundanz = 0;          // _FUNDANZ
};

bool suchseq(App& app, MenuContext& menu, SearchDialog& d);
bool suchesound(App& app, MenuContext& menu, SearchDialog& d);
bool sucheindex(App& app, MenuContext& menu, SearchDialog& d);

// F1 in the sequential search.
void suchhelp(App& app, SearchDialog& d);

// _VALI case 10: the condition of the sequential search.
bool vali_search(App& app, SearchDialog& d, const std::string& entry);
// _VALI case 11: seek `value` (converted to the picked field's type) and
// collect the records that follow while `continuation` holds. flag: 0
// index search, 1 phonetic search; it changes nothing.
bool vali_index_search(App& app, SearchDialog& d, const std::string& value, const std::string& continuation,
                       int flag);

// PROZ3_1 to PROZ3_4.
void proz3_1(App& app, MenuContext& menu);
void proz3_2(App& app, MenuContext& menu);
void proz3_3(App& app, MenuContext& menu);
void proz3_4(App& app, MenuContext& menu);

}  // namespace karteo
