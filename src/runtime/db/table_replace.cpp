#include "runtime/db/table_replace.h"

#include <utility>
#include <vector>

#include "runtime/db/dbf_table.h"
#include "runtime/db/workspace.h"
#include "runtime/os/file.h"

namespace xb {

void replace_table(Workspace& ws, std::string_view new_dos, std::string_view target_dos) {
    const std::string from = host_match_case(ws.table_path(new_dos));
    const std::string to = host_match_case(ws.table_path(target_dos));
    for (int i = 1; i <= Workspace::kAreas; ++i) {
        const WorkArea& a = ws.area(i);
        if (a.used() && (a.host_path() == from || a.host_path() == to)) throw db_error("file in use", a.host_path());
    }
    bool memo = false;
    {
        // Whether the new table needs its memo file comes from its own
        // header: a left-over memo file beside it is not carried along.
        auto t = DbfTable::open(File::open(from, OpenMode::Read), false);
        memo = t->has_memo_fields();
    }
    const std::string from_memo = host_sibling(from, ".DBT");
    const std::string to_memo = host_sibling(to, ".DBT");
    File::open(from, OpenMode::ReadWrite).sync();
    if (memo) File::open(from_memo, OpenMode::ReadWrite).sync();

    // Nobody else may use the old table while it is replaced.
    File old = File::try_open(to, OpenMode::Read);
    if (old.is_open() && !old.lock(LockKind::Exclusive)) throw db_error("file in use", to);

    std::vector<std::pair<std::string, std::string>> renames{{from, to}};
    if (memo) renames.emplace_back(from_memo, to_memo);
    commit_replacements(renames);
    if (!memo && host_exists(to_memo)) host_remove(to_memo);
}

}  // namespace xb
