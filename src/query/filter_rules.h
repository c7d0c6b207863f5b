// Rules of the filter and index switch, free of screen access: the texts
// of both dialog variants, the dialog's geometry and the index file name.
#pragma once

#include <string>

namespace karteo {

// The two variants of the condition dialog.
struct ConditionTexts {
    std::string error1, error2;  // _ERRORTEXT[1], [2] for a wrong condition
    std::string kind;            // _ERRORART
    std::string label;           // left of the input field
};
// filter = true: the filter dialog; false: the index dialog. CP437 texts.
const ConditionTexts& condition_texts(bool filter);

// The condition dialog at (z1, s1): window rows z1..z1+3, columns
// s1..s1+66; the "?" marker on the top frame; label and field in row z1+1.
struct ConditionGeometry {
    int z1 = 12, s1 = 4;
    int bottom() const { return z1 + 3; }
    int right() const { return s1 + 66; }
    int marker_col() const { return s1 + 2; }
    int label_row() const { return z1 + 1; }
    int label_col() const { return s1 + 2; }
    int field_col() const { return s1 + 19; }
};

// Length of the condition being edited (_FILTER) and its visible width.
inline constexpr int condition_length = 70;
inline constexpr int condition_visible = 45;

// "I_" + alias: the index file of the index mode (without extension).
std::string index_file_of(const std::string& dir, const std::string& alias);

}  // namespace karteo
