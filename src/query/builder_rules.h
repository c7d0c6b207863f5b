// Rules of the expression builder, free of screen access: the texts of its
// lists, the variant table, the picker geometry, the appending rule and
// the redisplay and cursor rules.
//
// The builder is one design; a variant (FILTERHELP, SUCHHELP, DELETEHELP,
// ERSETZHELP) is one row of the variant table: its help codes, redisplay,
// and how it edits normally and under its dialog's restriction. A dialog
// loads its text into a BuilderContext and calls run_builder() with its row.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace karteo {

inline constexpr int builder_items = 4;
// " Feldname   ", " Operand    ", " Verbindung ", " Ausdruck   ".
const std::array<std::string, builder_items>& builder_main_items();
const std::vector<std::string>& builder_operators();    // 9 entries
const std::vector<std::string>& builder_connectives();  // 5 entries
const std::vector<std::string>& builder_functions();    // 15 entries, the first inserts nothing
// " eigner Ausdruck ".
const std::string& builder_own_expression();

// How a variant edits its text: normally, or while the dialog's
// restriction holds (the index and grouping dialogs for FILTERHELP, the
// field name of the replace dialog for ERSETZHELP).
struct BuilderMode {
    int text_length = 70;  // length of the text being edited
    int visible = 45;      // characters redrawn over the input field
    std::array<bool, builder_items> off{};  // main items that cannot be chosen
    bool close_after_field = false;    // a field pick closes the builder at once
    bool confirm_after_field = false;  // ... and Enter confirms a non-empty text
    bool queue_cursor = true;          // cursor-right keys behind a short text
};

// One builder variant: a row of the variant table.
struct BuilderVariant {
    std::string name;           // "FILTERHELP"
    std::string help;           // "Pf1"; the lists use help + "_1" .. "_4"
    int redisplay_offset = 19;  // redisplay column: _S1 + offset (+ _ZS1 when add_zs1)
    bool add_zs1 = true;
    std::optional<std::string> final_colour;  // last redisplay after closing, or none
    bool own_expression_clears_keys = false;  // " eigner Ausdruck " empties the type-ahead
    BuilderMode normal;
    BuilderMode restricted;
};
// The variant of that name ("FILTERHELP", "SUCHHELP", "DELETEHELP",
// "ERSETZHELP"); nullptr when there is none.
const BuilderVariant* builder_variant(const std::string& name);

const BuilderMode& builder_mode(const BuilderVariant& v, bool restricted);
// Selectable flags of the four main items.
std::array<bool, builder_items> builder_selectable(const BuilderVariant& v, bool restricted);

// The help code shown while list `item` (0 = the main menu) is open.
std::string builder_help_code(const BuilderVariant& v, int item);

// The appending rule: the old text trimmed at both ends, one blank, the
// inserted text without leading blanks, padded and cut to length. An empty
// text gets no blank at all (so a first token as long as the field stays
// whole). The variable being edited keeps its width.
std::string builder_append(const std::string& old_text, const std::string& inserted, int length);

// Cursor-right keys to queue so that the resumed input stands behind the
// text: the trimmed text's length when it is not empty and shorter than 40
// characters, otherwise none.
int builder_cursor_keys(const std::string& text);

// The text drawn over the input field: its first `visible` characters.
std::string builder_redisplay(const std::string& text, int visible);

// A picker of the builder, relative to the builder's corner (_ZZ1, _SS1).
struct PickerGeometry {
    int top, left, bottom, right;          // window, shadow included
    int arrow_row;                         // scroll-up arrow on the left frame
    int list_top, list_left, list_bottom, list_right;
};
// 0: main menu H_WAHL0; 1 fields H_WAHL1 (relation: wider); 2 operators;
// 3 connectives; 4 functions.
PickerGeometry builder_picker(int which, bool relation = false);

}  // namespace karteo
