// The ASCII import ("Daten-^Import (ASCII)", PROZ4_4): a fixed-column text
// file becomes a new table. The file is shown in an editor window (changes
// are never saved); F6 marks the end of each column and asks the field's
// name, type and decimals; Alt-W creates the table and appends every line of
// the file in System Data Format. Tabs are expanded (width 5) both in the
// editor and in the data, so the marks are the data's columns.
// The decisions are in ascii_import_rules.h.
#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "ui/menu.h"

namespace karteo {

// FILESIZE: the size in bytes of the file (name trimmed and upper-cased),
// 0 when it does not exist.
std::uint64_t filesize(App& app, const std::string& name);

// APPEND FROM the text file in System Data Format into the current table,
// with its tabs expanded first when it holds any.
void append_text_file(App& app, const std::string& dos_path);

// False when no file was picked (or it is missing or not text), true
// otherwise, whether or not a table was created. file "": asks a mask and
// lets the user pick a file.
bool ascii_impo(App& app, const std::string& colour, int top, int left, int bottom, int right, int chooser_top,
                int chooser_left, const std::string& file, const std::string& form_colour, int form_top,
                int form_left);

void proz4_4(App& app, MenuContext& menu);

}  // namespace karteo
