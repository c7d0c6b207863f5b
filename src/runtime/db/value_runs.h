// Runs of equal values of an expression over a work area's walk (current
// order and filter, from the current record to the end), with the sums of
// numeric fields over each run: the engine side of grouping by a key after
// indexing on it.
#pragma once

#include <functional>
#include <vector>

#include "runtime/db/workspace.h"

namespace xb {

// Two values of one run: the same type and, numbers compared to 8
// decimals, the same value (texts exactly, trailing blanks included).
bool same_run_value(const Value& a, const Value& b);

struct ValueRun {
    Value value;       // the key's value on the run's first record
    long members = 0;  // records in the run
    std::vector<double> sums;  // one per summed field, added in walk order
};

// Walks `area` with SKIP 1 from its current record to the end. Each record
// whose key value is not same_run_value() as the run's starts a new run.
// fields are numeric FieldRefs (any area; read from that area's current
// record bytes, as WorkArea::get() reads them). progress(n) is called
// before record n (0-based) when n is a multiple of 1024, and once more
// with the total at the end. key must have a result type C, N, D or L
// (Expression::result_type()): it is then computed per record without a
// Value, as eval() would compute it; eval() builds the value of each run's
// first record only. The area is left at its end.
// Where the key reads nothing but the area's own fields (and calls only
// pure functions) and every summed field is the area's, the records are
// read once in file order instead of record by record in the walk's order,
// with the same result: see runs_in_file_order() in value_runs.cpp.
std::vector<ValueRun> value_runs(Environment& env, WorkArea& area, const Expression& key,
                                 const std::vector<FieldRef>& fields, const std::function<void(long)>& progress);

}  // namespace xb
