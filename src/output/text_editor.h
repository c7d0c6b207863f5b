// The text editor of the Utilities menu ("^Textverarbeitung", PROZ5_1):
// creating a new text file or viewing and changing an existing one of up
// to 15000 bytes, in a window with the position display and ruler of the
// memo editor and its user function _UFUNC2.
//
// A file is written only when the user chose " ^Speichern ": the text, tabs
// replaced by 5 blanks, goes to a new file that replaces the old one when
// complete (a failed write keeps the old content). A new file named over an
// existing one (" Ü^berschreiben " in the name dialog) opens empty and
// replaces the old file only when saved; leaving without saving keeps it.
#pragma once

#include <string>

#include "app/app.h"
#include "ui/menu.h"

namespace karteo {

// file "": asks a mask and lets the user pick a file. replace: start with
// an empty text instead of the file's content. False when nothing was
// edited or saving failed.
bool _textedito(App& app, const std::string& colour, int top, int left, int bottom, int right, int chooser_top,
                int chooser_left, const std::string& file, bool replace = false);

void proz5_1(App& app, MenuContext& menu);

}  // namespace karteo
