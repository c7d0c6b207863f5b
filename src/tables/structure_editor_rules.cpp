/*
 * Decides from column, type letter and key alone which grid cells open and what follows a stored
 * one; strubrowse and cell_entry act on the answers, and the cycle position stays with the caller.
 */
#include "tables/structure_editor_rules.h"

#include "tables/validation_rules.h"

namespace karteo {

bool structure_cell_editable(int column, char type, bool new_table, bool trotzdem) {
    switch (column) {
        case 1:
        case 2: return new_table || trotzdem;
        case 3: return type == 'C' || type == 'N';
        case 4: return type == 'N';
        default: return false;
    }
}

bool fixed_size_of(char type, int& length, int& decimals) {
    switch (type) {
        case 'D':
        case 'M': length = 10; decimals = 0; return true;
        case 'L': length = 1; decimals = 0; return true;
        // length and decimals stay untouched, so the caller goes on to ask for them.
        default: return false;
    }
}

char next_cycle_type(int& pos) {
    static const char kTypes[] = "CNDLM";
    // From pos 0 the letters come as N, D, L, M; then 4 wraps to 0 and gives C.
    pos = (pos + 1) % 5;
    return kTypes[pos];
}

std::string structure_picture(int column) {
    switch (column) {
        case 1: return "!!!!!!!!!!";
        case 2: return "!";
        default: return "999";
    }
}

NextCell next_in_sequence(int column, char type) {
    if (type == 'N') return NextCell::OpenRight;
    if (type == 'C' && column == 3) return NextCell::NextRow;
    return NextCell::OpenRight;
}

bool leaves_cell_unstored(int key) { return is_structure_cursor_key(key); }

}  // namespace karteo
