// Long commands over the whole table in pieces, so that the screen stays
// alive (shown at most every 50 ms while it changes) however long the work
// takes: the engine runs each piece as a command over the next records.
#pragma once

#include <functional>
#include <string>

#include "runtime/db/workspace.h"
#include "app/app.h"

namespace karteo {

// Records per piece: small enough that one piece of the slowest condition
// takes a few milliseconds, large enough that compiling it once per piece
// costs nothing measurable.
inline constexpr long scan_piece = 8192;

// From the first record (filter and order respected) to the end: step runs
// the command for the next scan_piece records with the FOR condition
// (empty: every record) and leaves the area behind them, as NEXT does.
// Returns the sum of what the steps return. A run-time error goes to the
// runtime's error dispatch (the dialog's recovery).
long in_pieces(App& app, xb::WorkArea& area, const std::string& for_condition,
               const std::function<long(const xb::Scope&)>& step);

// From the first record to the end, calls on_hit on every record for which
// the condition holds, standing on it, in scan order (LOCATE and CONTINUE).
// Each piece is counted first; only a piece with hits is walked record by
// record. Returns the number of hits.
long each_hit(App& app, xb::WorkArea& area, const std::string& condition, const std::function<void()>& on_hit);

}  // namespace karteo
