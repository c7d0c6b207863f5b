// Table browser: the current table as a scrolling grid in a framed window
// (DBFBROWSE), with its user function (FKTBROWSE), status display
// (DBSCREEN), the key bindings of cell editing (_FKTCLEAR, _FKTLEER) and the
// menu action "Browsemodus" (PROZ2_1).
//
// The grid is the runtime's browse widget; everything the program adds lives
// here: the title and scroll-bar boxes, the record marker (<GELÖSCHT>,
// <ANFÜGEN>, <BOF>, <EOF>), the status text with position and counts, the
// hint line, mouse targets, the column search (S prefix search, Alt-S
// case-blind substring search, both with a second pass from the top), memo
// editing (Alt-M), and in edit mode cell editing (Enter), appending (Ins)
// and deleting or recalling (Del).
//
// Browse states (moved by fktbrowse):
//   viewing      -> cell entry on Enter (edit mode)
//   append       -> from Ins until the first cell is stored, or left with Esc
//                   or unchanged
//   field sequence -> from the first stored cell of a new record until the
//                   last column was edited (Esc or an unchanged cell skips a
//                   column); each stored cell queues Right and Enter
// Modes 1 and 2 (moving past either end) end append and field sequence.
// dbfbrowse saves and restores the region it covers and the colour.
#pragma once

#include <string>
#include <vector>

#include "browse/browse_layout.h"
#include "app/app.h"
#include "ui/menu.h"

namespace karteo {

// The optional hint line: texts "key~description" at their columns.
struct BrowseHints {
    std::vector<int> columns;
    std::vector<std::string> texts;
    std::string key_colour, text_colour;
};

// The memory variables shared by dbfbrowse, fktbrowse and dbscreen.
struct BrowseState {
    BrowseLayout g;
    bool _edit = false;
    bool _zeigfkt = false;
    std::vector<std::string> _dbffeld;  // column expressions (field names)
    std::vector<std::string> _fname;    // headings
    bool _einfueg = false;              // append mode
    bool _feldneu = false;              // field sequence
    std::string _farbe2;                // window colour
    int last_status_length = 0;         // to clear what a longer status left
    bool scroll_repeat = false;         // the next mouse key repeats a held scroll arrow
};

// Returns false (nothing drawn) when no table is open or a field name holds
// "ß"; true after the browse ended.
bool dbfbrowse(App& app, int top, int left, int bottom, int right, const std::string& colour,
               bool edit, bool shadow, const BrowseHints* hints = nullptr);
// Answers each key of the browse grid: moving, searching, editing,
// appending and deleting records; returns the grid's next action.
int fktbrowse(App& app, BrowseState& st, int mode, int column);
// Refreshes the scroll bar, the deleted and append markers and the record
// counter beside the grid; 0 (the grid goes on).
int dbscreen(App& app, BrowseState& st);
void _fktclear(App& app);
void _fktleer(App& app);

// "Browsemodus" of the Bearbeiten menu.
void proz2_1(App& app, MenuContext& menu);

}  // namespace karteo
