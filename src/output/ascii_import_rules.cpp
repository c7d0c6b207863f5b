/*
 * Holds the rules for cutting a text into fixed columns: tab expansion, the marking steps, the
 * ruler arrows and the limits of fields and record. A mark goes through begin and then either
 * accept or discard on the same MarkState; these two rely on begin having returned true. Accepted
 * fields join without gaps, each starting right behind the one before.
 */
#include "output/ascii_import_rules.h"

#include "output/text_editor_rules.h"
#include "tables/scratch_names.h"
#include "runtime/value/text.h"

namespace karteo {

bool import_shows_part(std::uint64_t size, long free_kb) { return text_too_large(size, free_kb); }

std::string import_shown_text(std::string_view text, bool notall) {
    if (!notall) return std::string(text);
    std::string out(text.substr(0, kImportShownBytes));
    out.resize(kImportShownBytes, ' ');
    return out;
}

bool has_tab(std::string_view text) { return text.find('\t') != std::string_view::npos; }

std::string expand_tabs(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t col = 0;
    for (char c : text) {
        if (c == '\t') {
            // n is 1 to 5: a tab at column 7 gives 3 blanks and leads to 10, one at column 5 gives
            // 5.
            const std::size_t n = kImportTabWidth - col % kImportTabWidth;
            out.append(n, ' ');
            col += n;
        } else {
            out += c;
            col = (c == '\r' || c == '\n') ? 0 : col + 1;
        }
    }
    return out;
}

bool is_text(std::string_view bytes) { return bytes.find('\0') == std::string_view::npos; }

bool MarkState::begin(int column) {
    if (full() || column - _erstpos <= 0) return false;
    ++_i3;
    _zweitpos = column - 1;
    fields[static_cast<std::size_t>(_i3 - 1)].length = _zweitpos - _erstpos + 1;
    return true;
}

void MarkState::accept(int column) {
    _f6pos = column;
    _erstpos = _zweitpos + 1;
    _zweitpos = 0;
}

void MarkState::discard() {
    _zweitpos = 0;
    // The slot gets its defaults back while _i3 still points at it, so the count drops last.
    // _erstpos stays, and the next mark starts at the same column.
    fields[static_cast<std::size_t>(_i3 - 1)] = ImportField{};
    --_i3;
}

std::vector<ImportField> MarkState::defined() const {
    return {fields.begin(), fields.begin() + _i3};
}

std::string bad_mark_line(int erstpos, int column) {
    return "Feldanfang: " + std::to_string(erstpos + 1) + "    Feldende: " + std::to_string(column + 1);
}

std::string field_columns_text(int erstpos, int zweitpos) {
    return " [Sp. " + std::to_string(erstpos) + "-" + std::to_string(zweitpos) + "]";
}

RulerArrows ruler_arrows(int left, int right, int column, int f6pos) {
    RulerArrows a;
    if (1 < column && column < (right - left) - 1) {
        // With left 4, right 75, column 12 and f6pos 8 the arrows stand at 13 and 16, in line with
        // text columns 8 and 11.
        a.right_arrow = left + 1 + f6pos;
        a.left_arrow = left + column;
    } else if (column > 1) {
        a.left_arrow = right - 2;
        const int r = (right - 2) - (column - f6pos);
        // A start outside the window is held at its left edge: column 80 with f6pos 8 gives r = 73
        // - 72 = 1, so 5 is used.
        a.right_arrow = (r > left && r < right - 1) ? r : left + 1;
    } else {
        a.left_arrow = left + 1;
    }
    return a;
}

int max_field_length(char type) { return type == 'C' ? 254 : 19; }

bool decimals_fit(char type, int decimals, int length) {
    if (type == 'C') return true;
    return decimals >= 0 && length - 1 - decimals > 0;
}

bool record_fits(const std::vector<ImportField>& fields) {
    int total = 1;
    for (const auto& f : fields) total += f.length;
    return total <= kImportRecordLimit;
}

std::string structure_table_for(std::string_view table_name, const std::vector<std::string>& on_disk) {
    return scratch_table_name("_temp.dbf", {std::string(table_name)}, false, on_disk);
}

}  // namespace karteo
