// MEMOEDIT: the text editor in a rectangle of the screen.
//
// Edits a text (memo_buffer.h: hard lines, word wrap for display only at the
// line length, sideways scrolling past the window) with the cursor keys,
// Ctrl-Left/Right, Home/End, PgUp/PgDn, Ctrl-PgUp/PgDn, Enter, Backspace,
// Del, Ctrl-Y, Ctrl-T, Tab, and Ins (insert mode is Settings::insert, the
// state READINSERT() reports). Ctrl-W ends returning the edited text; Esc
// ends returning the text as it came in.
//
// With a user function, udf(mode, line from 1, column from 0) is called
//   mode 0: idle, after the keys in the type-ahead were processed;
//   mode 1 / 2: before the editor acts on Esc, Ctrl-W, Ins or a key it has
//              no action for (F2, Alt-W, ...), 2 when the text was changed;
// and answers 0 (do the key's own action), 32 (ignore the key) or a key
// code 1..31 (act as that key: 22 Ins, 23 Ctrl-W, 27 Esc). ROW() and COL()
// are the cursor's position while it runs; it may run its own READ and
// message boxes (the editor redraws afterwards).
//
// Without a user function and not editable the editor is a viewer: the
// keys scroll the window, Esc (or Ctrl-W) leaves. SET KEY handlers run
// inside its wait.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace xb {

using MemoeditFunction = std::function<int(int mode, int line, int col)>;

std::string memoedit(Runtime& rt, std::string_view text, int top, int left, int bottom, int right,
                     bool editable = true, const MemoeditFunction& udf = {}, int line_length = -1,
                     int tab_size = 4);

}  // namespace xb
