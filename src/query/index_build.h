// INDIZIERE: builds an index file under a progress box, and the
// "Indexpflege" action PROZ2_4 that rebuilds the open index.
//
// The key is stored with the progress call BALKEN appended (index_rules.h),
// so the bar advances as the engine computes the keys; the box is drawn and
// the bar advanced only while _SHOWBALKE is set. Every index file built is
// noted as a scratch file of this run. A key the engine rejects (syntax,
// unknown name, a logical key) raises its run-time error from here for the
// caller's recovery.
#pragma once

#include <string>
#include <vector>

#include "query/index_rules.h"
#include "app/action_table.h"
#include "app/app.h"

namespace karteo {

// With a request: builds and opens the index; false (a message on row 24)
// when the table file cannot be found.
bool indiziere(App& app, const IndexRequest& request);
// The argument form: fewer than 3 texts write the parameter message on row
// 24 and give false.
bool indiziere(App& app, const std::vector<std::string>& texts);

// The progress box of a build (step by step, for INDIZIERE): the shadow,
// frame, table and file names, the empty bar with the cursor on its first
// cell, BALKEN_LAE for the current table and LAUF 0.
void draw_index_box(App& app, const IndexRequest& request, const IndexBox& box);
// Fills the bar from the cursor up to its last cell.
void finish_index_bar(App& app);

void proz2_4(App& app, MenuContext& menu);

}  // namespace karteo
