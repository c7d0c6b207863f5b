// Rules of the ASCII import (ASCII_IMPO, _UFUNC3), free of screen and disk:
// how much of the file the editor shows, the tab expansion shared by the
// editor's text and the imported data, the field marks and the ruler arrows,
// and the limits a marked field and the record must keep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karteo {

constexpr int kImportMaxFields = 30;
constexpr int kImportTabWidth = 5;
constexpr std::size_t kImportShownBytes = 5000;
constexpr int kImportRecordLimit = 4000;  // record bytes, the delete flag included

// _NOTALL: the file is too large for the editor (more than 15000 bytes, or
// its size plus 1 KB at least the free memory).
bool import_shows_part(std::uint64_t size, long free_kb);
// The text the editor shows: the whole text, or with notall its first 5000
// bytes, followed by blanks up to 5000 when shorter.
std::string import_shown_text(std::string_view text, bool notall);
// Tabs expanded to the next multiple of kImportTabWidth within each line, as
// the editor places them, so that the marked columns are the data's columns.
std::string expand_tabs(std::string_view text);
bool has_tab(std::string_view text);
// A file holding NUL bytes is not a text file.
bool is_text(std::string_view bytes);

// One field of the import form (_FNAME, _FTYP, _FDEZ, _FLAENGE).
struct ImportField {
    std::string name = std::string(10, ' ');
    char type = 'N';
    int decimals = 0;
    int length = 10;
};

// The marking state (_I3, _ERSTPOS, _ZWEITPOS, _F6POS) over 30 fields.
struct MarkState {
    std::vector<ImportField> fields = std::vector<ImportField>(kImportMaxFields);
    int _i3 = 0;
    int _erstpos = 0;
    int _zweitpos = 0;
    int _f6pos = 0;

    bool full() const { return _i3 >= kImportMaxFields; }
    // F6 at cursor column `column`: false when the cursor is not behind the
    // pending field's start (nothing changes); otherwise field _i3 is
    // pending with its length.
    bool begin(int column);
    // The field form was confirmed / left with Esc.
    void accept(int column);
    void discard();
    // The defined fields, in marking order.
    std::vector<ImportField> defined() const;
};

// "Feldanfang: 1    Feldende: 1": the refused mark, counted from 1.
std::string bad_mark_line(int erstpos, int column);
// " [Sp. 0-7]": the pending field's columns, counted from 0.
std::string field_columns_text(int erstpos, int zweitpos);

// The screen columns of the ruler's arrows for the cursor column `column`
// in a window from column left to right; right_arrow -1 when not shown.
struct RulerArrows {
    int right_arrow = -1;  // code 16: first column of the field being marked
    int left_arrow = 0;    // code 17: the field's last character
};
RulerArrows ruler_arrows(int left, int right, int column, int f6pos);

// The most a field of the type may hold (N 19, C 254).
int max_field_length(char type);
// The decimals the form accepts: 0 up to length - 2 for a number; a
// character field has none, so a one-character column can be imported too.
bool decimals_fit(char type, int decimals, int length);
// The record of the defined fields fits the table's record limit.
bool record_fits(const std::vector<ImportField>& fields);
// The scratch structure table the new table is made from: "_temp.dbf",
// or "_temp1.dbf" when the user names the new table "_temp" itself
// (scratch_table_name).
// on_disk: the files of the directory, which it must not overwrite.
std::string structure_table_for(std::string_view table_name, const std::vector<std::string>& on_disk = {});

}  // namespace karteo
