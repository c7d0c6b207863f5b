// Structure view and directory change: the field list of the open table
// ("Struktur-View", STRUVIEW with its list callback _VIEWCHOIC), the file
// chooser's structure preview of the highlighted table (_LOOKSTRU), the
// directory dialog ("Verzeichnis", CHANGEDIR) and the Esc handler that ends
// a dialog's entry without validation (_STOPDIR).
//
// STRUVIEW and CHANGEDIR save the screen they cover and restore it, with the
// colour, before they return. _LOOKSTRU opens the named table in the current
// work area (the chooser's scratch area) through USENET and closes it again;
// a locked file goes through USENET's retry and question, a file that is not
// a table raises the engine's database error.
#pragma once

#include <string>

#include "app/app.h"
#include "ui/menu.h"

namespace karteo {

// Shows the open table's fields (name, type, length, decimals) in a list
// the user can scroll through.
void struview(App& app, int row, int col, const std::string& colour);
// Shows the structure of the table file beside the file chooser.
void _lookstru(App& app, const std::string& file, int row, int col);
// Lets the user enter a new drive and directory for the program's tables.
void changedir(App& app, int row, int col, const std::string& colour);
// CLEAR GETS of the running READ.
void _stopdir(App& app);

// "Struktur-View" and "Verzeichnis" of the Datei menu.
void proz1_8(App& app, MenuContext& menu);
void proz1_9(App& app, MenuContext& menu);

}  // namespace karteo
