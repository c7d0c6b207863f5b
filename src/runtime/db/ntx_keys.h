// The keys of a whole table for INDEX ON, REINDEX and PACK: the key of every
// record of an area, evaluated and handed to a KeySorter in record order.
//
// A key the expression layer calls parallel-safe for the area
// (Expression::parallel_safe: only the area's own fields, only pure
// functions) is computed on several threads over disjoint record ranges,
// each thread with its own evaluation context and record buffer, the table
// read straight from its file. The key's progress calls (BALKEN) are made
// on the calling thread, once per key, while the threads work. Any other
// key (one calling a program function, reading another area's field, a
// memory variable or a macro) is evaluated on the calling thread in record
// order, so that its side effects happen as they always did. Either way the
// sorter receives the same pairs, so the index file is the same byte for
// byte; an error in a key is the one of the lowest record that fails.
#pragma once

#include <cstddef>

#include "runtime/db/ntx_build.h"
#include "runtime/db/ntx_format.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/expression.h"

namespace xb::ntx {

// Adds the keys of records 1..LASTREC of `area` to sorter. With
// skip_deleted the records marked deleted are left out and the others
// numbered as PACK will number them (always on the calling thread).
// threads: 0 picks sort_threads() for tables big enough to gain from it
// (on one processor the calling thread alone reads such a table in spans);
// 1 evaluates record by record in order, as the keys that cannot run in
// parallel always are; more forces that many threads.
// The area's position is left anywhere; the caller restores it.
void collect_keys(Workspace& ws, int area, const Expression& key, const KeySpec& spec, KeySorter& sorter,
                  bool skip_deleted, std::size_t threads);

}  // namespace xb::ntx
