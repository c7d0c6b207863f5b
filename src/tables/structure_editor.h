// The structure editor (STRU_CREAT with its grid function STRUBROWSE):
// defining the fields of a new table ("^Erstellen", PROZ1_6) or changing
// those of the open table ("Struktur-E^dit", PROZ1_7).
//
// The fields are rows of the structure table _DIR + "_temp.dbf" (another
// name when the table worked on or a file in _DIR has that one:
// scratch_table_for) in a four-column grid. Each stored cell of a new row leads to the next one
// (name, type, length for C and N, decimals for N), and Down below the last
// row appends the next row. In a changed table the existing names and types
// stay fixed; rows added with Ins get theirs once, during their entry. Esc
// asks whether to save: a new table is created, a changed one rebuilt with
// its records carried over (structure_rebuild.h).
#pragma once

#include <string>

#include "app/app.h"
#include "ui/menu.h"

namespace karteo {

bool stru_creat(App& app, bool is_new, int z, int s, const std::string& colour);

// _TYPEN: the typed letter, in upper case, as the type entry; Enter queued.
// _TYPECHANG: the next letter of the Space cycle as the type entry.
struct TypeCell {
    xb::Value* entry = nullptr;
    int cycle = 0;  // _LEERANZ
};
void _typen(App& app, TypeCell& cell, int key);
void _typechang(App& app, TypeCell& cell);

void proz1_6(App& app, MenuContext& menu);
void proz1_7(App& app, MenuContext& menu);

}  // namespace karteo
