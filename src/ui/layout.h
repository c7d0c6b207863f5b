// Pure layout arithmetic of the screen toolkit: centring, full-width rows,
// message-box geometry and button placement, function-key bar columns.
//
// These functions only compute; the drawing procedures (window.h,
// message_box.h, menu.h, shell/status.h) put the results on the console.
// Kept apart so that every formula can be checked against its examples
// without a screen.
#pragma once

#include <string>
#include <vector>

namespace karteo {

// ZENTR / _ZENTR: text padded to width, (width - length) / 2 blanks before.
// A text longer than width is returned unchanged.
std::string zentr(const std::string& text, int width);
inline std::string _zentr(const std::string& text, int width) { return zentr(text, width); }

// CENTER's column: (80 - length) / 2, for texts of 80 or more (120 - length) / 2.
int center_column(int length);

// TEXTZEILE's 80-column row: "Z" centred (40 - length / 2 blanks first, cut or
// padded to 80), "R" right-aligned, anything else left-aligned.
std::string textzeile_row(const std::string& text, const std::string& align);

// ZENTR_'s row over `width` columns: left pad width / 2 - length / 2.
std::string zentr_row(const std::string& text, int width = 80);

// The caption text with its "^" removed, and the position (1-based) of the
// "^" (0 when there is none).
std::string strip_hotkey(const std::string& text);
int hotkey_position(const std::string& text);
// Upper-cased hotkey character (CP437), 0 when the text has no "^".
unsigned char hotkey_letter(const std::string& text);


struct MessageGeometry {
    int lines = 0;        // n: body lines before the first empty one
    int longest = 0;      // L
    int top = 0, left = 0, bottom = 0, right = 0;
    int buttons = 0;      // b (0: a notice)
    int button_row = 0;   // z
    int gap = 0;          // g
    std::vector<int> starts;  // first caption column of each button
};

// Body lines longer than this are cut, so that the box and its shadow
// always stay on the screen.
inline constexpr int kMessageLineMax = 73;

// Geometry of MELDUNG for the body lines (slots 1..5 of _MTEXT) and captions.
MessageGeometry message_geometry(const std::vector<std::string>& body,
                                 const std::vector<std::string>& captions);

// Column at which FKTZEILE draws the next entry after `entries` (each entry
// takes its length + 4 cells, "~" included, counting from column 2).
int fktzeile_column(const std::vector<std::string>& entries);

// The suffix of the status line for the sort, filter and index state.
std::string status_suffix(bool sorton, bool filteron, bool indexon);

}  // namespace karteo
