// Structure texts: the lines of the structure list (STRUVIEW) and the
// contents of the file chooser's structure preview (_LOOKSTRU), computed
// from a field list. Pure; texts are CP437.
#pragma once

#include <string>
#include <vector>

namespace karteo {

struct FieldDesc {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

// One structure list line: the name cut or padded to name_width (10, or 19
// under a relation), 5 blanks, the type, 5 blanks, the length and the
// decimals left-aligned in 3 characters with 4 blanks between.
std::string structure_line(const FieldDesc& f, int name_width = 10);

// One text of the preview and where it stands relative to the box corner.
struct PreviewText {
    int row = 0, col = 0;
    std::string text;
    bool operator==(const PreviewText&) const = default;
};

// Everything _LOOKSTRU writes inside its boxes, in drawing order. The box
// itself spans rows 0 .. 3 + n (n = min(fields, 10)) and columns 0 .. 26.
std::vector<PreviewText> preview_texts(const std::vector<FieldDesc>& fields, long records);
int preview_field_rows(std::size_t fields);

// Number right-aligned in width characters (wider numbers as they are).
std::string right_aligned(long n, int width);

}  // namespace karteo
