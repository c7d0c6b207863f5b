// The memo editor of the browser and the record form (_MEMOINPUT, reached
// from the grid through _LOOKMEMO), and the editor user function _UFUNC2
// that the text editor shares.
//
// _UFUNC2 keeps the position display on the window's top frame line up to
// date (page of 68 lines, line within the page, column), shows "Ins" while
// insert mode is on, makes Ctrl-W inert, leaves on F2 without saving and
// asks on Esc whether to save. It works on an EditorFrame that the caller
// owns (the window's top row, left and right columns, its frame string and
// the save flag _SPEICH).
//
// _MEMOINPUT edits a memo text in a window at rows 7..19, columns 10..69 and
// writes it into the named field of the current record (and through to the
// files) only when the user chose " ^Speichern "; otherwise the field is
// unchanged. A save the memo file refuses shows the error box and brings
// the editor back with the text, so that the user can try again. Screen, colour and
// the mouse hot spots are as before when it returns; the cursor is on.
#pragma once

#include <string>

#include "app/app.h"

namespace karteo {

struct EditorFrame {
    int _z1 = 0, _s1 = 0, _s2 = 0;  // top row, left and right column of the window
    std::string _rahmen;            // frame; its second character blanks out values
    bool _speich = false;           // the user chose to save
};

// Page and line within the page of editor line `line` (from 1): 68 lines a page.
int editor_page(int line);
int editor_page_line(int line);

int _ufunc2(App& app, EditorFrame& frame, int mode, int line, int col);
// The ruler of an editor window from column s1 to s2: the first
// (s2 - s1) - 3 characters of the column scale, then "]".
std::string editor_ruler(int s1, int s2);

// _MEMO and _FN of the caller: the text to edit and the field it belongs to.
struct MemoContext {
    std::string _memo;
    std::string _fn;
    bool _speich = false;
};
bool _memoinput(App& app, MemoContext& memo, bool do_edit);
// Alt-M in the grid: edits a memo field, refuses any other field; a
// damaged memo is said to be so (a new text may replace it).
void _lookmemo(App& app, const std::string& field);

}  // namespace karteo
