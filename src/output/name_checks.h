// _CHECK: the VALID function of the export, import, text-editor and
// grouping dialogs, and the two file dialogs _FILENAM and _MASKNAM.
//
// A check returns true when the field may be left and false to keep the
// cursor in it; every refusal has shown its message with its tone and
// switched the cursor on. The values that belong to the calling dialog
// (the import's field list, the grouping's results) come in a CheckContext.
// Cases 2, 3 and 4 accept on Esc so that the dialog can end.
//
// Case 4 (name of a new text file) asks before an existing file is named;
// a confirmed " Ü^berschreiben " erases nothing: it sets replace_confirmed,
// and the editor replaces the file only when the new text is saved.
//
// The decisions are in name_checks_rules.h.
#pragma once

#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "app/app.h"

namespace karteo {

struct CheckContext {
    // Cases 5 and 6: the import's field form (_FNAME, _FDEZ, _I3, 1-based).
    std::vector<std::string>* _fname = nullptr;
    std::vector<int>* _fdez = nullptr;
    int _i3 = 1;
    // Case 1: what the grouping dialog reads afterwards.
    std::string _filtertyp;
    bool _filterok = false;
    // Case 4: the user confirmed overwriting the existing file.
    bool replace_confirmed = false;
};

bool _check(App& app, int nr, const xb::Value& value, CheckContext& ctx);

// A confirmed " Ü^berschreiben " is kept in replace; "" on Esc.
struct FileNameResult {
    std::string name;
    bool replace = false;
};
// _FILENAM: "Dateiname: " with 12 upper-case characters, checked by case 4.
FileNameResult _filenam(App& app, const std::string& colour, int top, int left, const std::string& deflt);
// _MASKNAM: "Dateimaske: " with 12 upper-case characters, checked by case 3.
std::string _masknam(App& app, const std::string& colour, int top, int left, const std::string& deflt);

}  // namespace karteo
