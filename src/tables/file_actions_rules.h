// Rules of "Speichern ^unter" and "^Löschen" of the Datei menu, free of
// screen and disk.
#pragma once

#include <string>
#include <string_view>

namespace karteo {

// The typed name and the open table's name, both in upper case and with
// ".DBF" added when they hold no ".", are the same file.
bool names_same_table(std::string_view typed, std::string_view dateiname);

// The picked file is the open table's .DBF (alias + ".DBF"); its other
// files (memo, index) are not.
bool is_open_table_file(std::string_view picked, std::string_view alias);

}  // namespace karteo
