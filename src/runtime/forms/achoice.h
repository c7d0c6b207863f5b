// ACHOICE: the list picker.
//
// Shows the items (one per row, cut or padded to the rectangle's width) in
// the rectangle, the current item in the enhanced colour, other selectable
// items in the standard colour and items that are not selectable in the
// unselected colour (slot 5); those are skipped by every move. The list
// moves the highlight itself with Up, Down, PgUp, PgDn, Ctrl-PgUp (first
// item) and Ctrl-PgDn (last item). With a user function it calls
//   udf(mode, current item from 1, current row in the window from 0)
// with the modes
//   0 idle: the keys were processed and none is pending (also at the start),
//   1 an attempt to move above the first item (Up, PgUp),
//   2 an attempt to move below the last item (Down, PgDn),
//   3 any other key (read it with LASTKEY()),
//   4 no item is selectable (called again after each key),
// and acts on its answer: 0 ends with result 0, 1 ends with the current
// item, 2 goes on. Without a user function Enter chooses, Esc cancels and
// a letter moves to the next item that starts with it.
//
// The items are read afresh at every redraw, so a user function may change
// their texts (never their number while the list runs: a shorter list is
// clamped). The list opens on item `first` (clamped to the list: one past
// the end opens on the last) shown on window row `window_row` (clamped to
// the window and to the rows above the item). SET KEY handlers run inside
// its wait with the caller's procedure name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace xb {

using AchoiceFunction = std::function<int(int mode, int item, int row)>;

int achoice(Runtime& rt, int top, int left, int bottom, int right,
            const std::vector<std::string>& items, const std::vector<bool>& selectable = {},
            const AchoiceFunction& udf = {}, int first = 1, int window_row = 0);

}  // namespace xb
