// The name of a scratch table (the structure editor's structure table, the
// rebuild's new table, the search's result table, the import's structure
// table): the program's fixed name unless that name belongs to one of the
// user's own tables the action works on, which the scratch table would
// overwrite and erase afterwards. Free of screen and disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karteo {

// wanted: the scratch table's file name ("_temp.dbf"); taken: the tables
// involved (DOS names, with or without a directory, ".DBF" when without an
// extension). A taken table collides when it is the same file; with memo
// (a scratch table that can get a memo file) also when it has the same name
// before the dot, as its memo file would be the scratch table's. A name
// also collides when its files (its table, with memo its memo file) are
// among on_disk, the files of the directory: the scratch table would
// overwrite them. Returns wanted when nothing collides, otherwise its name
// before the dot with "1", "2", ... appended ("_temp.dbf" -> "_temp1.dbf",
// "_temp1.dbf" -> "_temp11.dbf"), the first that does not collide, in
// wanted's spelling.
std::string scratch_table_name(std::string_view wanted, const std::vector<std::string>& taken, bool memo,
                               const std::vector<std::string>& on_disk = {});

// "_temp1.dbf" -> "_TEMP1": the alias a table is opened under.
std::string table_alias_of(std::string_view name);

}  // namespace karteo
