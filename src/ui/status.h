// The status rows: row 1 names the current directory (_AKTDIRECT), row 23
// the open table with its filter, sort and index state (_AKTDBFDAT), row 24
// the keys that work at the moment (FKTZEILE, SHOWFKT).
//
// Function-key bar entries are key + "~" + description; the part before
// "~" is shown in the hotkey colour, the "~" takes no cell, consecutive
// entries are five cells apart. _FKTKEYS holds them in slots 1..8, filled
// from 1 without gaps, "^" marking a free slot.
#pragma once

#include <string>

#include "app/app.h"

namespace karteo {

// Shows the current directory in the row.
void _aktdirect(App& app, const std::string& colour, int row);
// kind 0: no table; kind 1: the open table (or the relation) with its state.
void _aktdbfdat(App& app, const std::string& colour, int kind);
// Shows one function-key bar text at (row, col), keys in colour1.
void showfkt(App& app, int row, int col, const std::string& colour1, const std::string& colour2,
             const std::string& text);
// nr = 0 appends text; nr > 0 removes entry nr, redraws, then appends text
// when it is not empty.
void fktzeile(App& app, int nr, const std::string& text);

// CLEAR GETS: the running READ ends at once (the record form binds Esc,
// PgUp, PgDn and Del to it so that its caller acts on the last key).
void escdruck(App& app);

// The status line's text for kind 0 or 1 (markers included).
std::string status_text(App& app, int kind);

}  // namespace karteo
