// Rules of the statistics and the grouping, free of screen access: the
// numeric fields offered, the three result texts, the columns of
// GROUPS.DBF and the text of a group's value.
#pragma once

#include <string>
#include <vector>

#include "app/relation_state.h"
#include "runtime/db/workspace.h"
#include "runtime/value/value.h"

namespace karteo {

// The numeric entries of a field list, in its order.
std::vector<RelField> numeric_fields(const std::vector<RelField>& list);

// "SUMME:      ", "MITTELWERT: ", "ANZAHL:     " with the numbers in the
// default number-to-text conversion, trimmed, all padded to the longest.
std::vector<std::string> statistic_texts(const xb::Value& sum, const xb::Value& mean, long count);
// The mean of count records; 0 when there are none.
xb::Value mean_of(const xb::Value& average, long count);

// _GRUPPE_'s length for the definition's type letter and its value on the
// first record: N the default conversion's length, C the value's length,
// D 10, L 1. 0 for the other types (memo, undefined): no grouping.
int group_length(char type, const xb::Value& first);
// The group's value as text: N trimmed default conversion, C unchanged, D
// DTOC, L "T" or "F".
std::string group_text(const xb::Value& v, const xb::Settings& settings);

// The columns of GROUPS.DBF: _GRUPPE_ (group_length), _MEMBERS_ N7, one
// per numeric field (length + 4, same decimals). A child field's column is
// "R" + its own name, cut to 10 characters; a name that another column
// already has gets a digit at its end (in place of its last character when
// it would be longer than 10).
std::vector<xb::FieldInfo> group_columns(int group_len, const std::vector<RelField>& numeric);

// A column of GROUPS.DBF is widened when a value it must hold (largest and
// smallest of the column) does not fit its length: the member count of a
// big group, a sum over many records. Otherwise the engine could not store
// the sum and the grouping would fail at the end.
void widen_to_fit(xb::FieldInfo& column, double largest, double smallest);

}  // namespace karteo
