// The readable source of the shipped help table: one entry per search key.
//
// File format (UTF-8):
//   # a comment line (anywhere; help texts never start a line with "#")
//   @ "PROCEDURE" "VARIABLE" "CODE" top left bottom right
//   first line of the German text
//   ...
// The header names the procedure that waits for input, the input variable
// ("" outside an input field) and the help code _PROZ_, each quoted because
// variables and codes may hold blanks ("_taste    1", " 647"); then the help
// window's rectangle on the 80 x 25 screen, shadow included. The text lines
// follow up to the next header; blank lines at its start and end are
// dropped. HELP shows the text in rows top+1..bottom-2 and columns
// left+2..right-3, so every entry is checked against that room.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karteo::helpgen {

struct HelpEntry {
    std::string proc;  // as written (the key is upper-cased)
    std::string var;
    std::string code;
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<std::string> lines;  // UTF-8
    int line_no = 0;                 // of the header, for messages
    int text_line = 0;               // of the first text line
};

struct HelpSource {
    std::vector<HelpEntry> entries;  // in file order
    std::vector<std::string> errors;  // "line N: what is wrong"; empty when sound
};

// Text room of a help window.
inline int text_width(const HelpEntry& e) { return e.right - e.left - 4; }
inline int text_rows(const HelpEntry& e) { return e.bottom - e.top - 2; }

// Parses and checks the whole source: syntax, name lengths (nothing may be
// cut when the key is built), the window inside the screen, every line
// within the window's width and rows, characters that CP437 can show, and
// no search key twice.
HelpSource parse_help_source(std::string_view utf8);

// The memo text as the help table stores it: CP437, lines joined by CR LF.
std::string memo_text(const HelpEntry& e);

// The 40-character search key HELP seeks for the entry.
std::string entry_key(const HelpEntry& e);

}  // namespace karteo::helpgen
