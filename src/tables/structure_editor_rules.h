// Rules of the structure editor's grid, free of screen and table.
//
// Columns: 1 name, 2 type, 3 length, 4 decimals. Which cell may be opened,
// what a type implies for length and decimals, the Space cycle of the type
// cell, and which cell the entry sequence opens next.
#pragma once

#include <string>

namespace karteo {

// Name and type: in a new table always, in a changed table only while the
// row is one added in this run (during its entry sequence); length for C
// and N; decimals for N.
bool structure_cell_editable(int column, char type, bool new_table, bool trotzdem);

// D and M have length 10, L length 1, all three no decimals: true and the
// values set; false for C and N.
bool fixed_size_of(char type, int& length, int& decimals);

// The Space cycle of the type cell over "CNDLM": the letter after pos,
// pos advanced (after "M" comes "C"). A cell opens with pos 0 ("C").
char next_cycle_type(int& pos);

// Picture of a column's entry.
std::string structure_picture(int column);

// What follows a stored cell in the entry sequence (before the last column).
enum class NextCell {
    OpenRight,  // Right and Enter: the next cell of the row opens
    NextRow,    // Down: the row is complete
};
NextCell next_in_sequence(int column, char type);

// The key codes that leave a cell without storing it (Up, Down, PgUp,
// PgDn, Ctrl-PgUp, Ctrl-PgDn).
bool leaves_cell_unstored(int key);

}  // namespace karteo
