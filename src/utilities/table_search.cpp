/*
 * Lists the tables of the directory and reads the structure of each through the current area,
 * whose open table is closed in the process.
 */
#include "utilities/table_search.h"

#include "app/engine.h"

namespace karteo {

std::vector<std::string> table_names(App& app) {
    std::vector<std::string> names;
    for (const xb::DirEntry& e : filesystem(app).adir(app.globals()._dir + "*.DBF")) names.push_back(e.name);
    return names;
}

void for_each_table(App& app, const std::vector<std::string>& files,
                    const std::function<void(const std::string& file, const std::vector<xb::FieldInfo>&)>& examine) {
    xb::Workspace& ws = workspace(app);
    xb::WorkArea& area = ws.current();
    for (const std::string& file : files) {
        std::vector<xb::FieldInfo> structure;
        try {
            area.close();
            if (!area.use(app.globals()._dir + file, xb::UseMode::Exclusive)) {
                // The failed opening set the network error flag; it is cleared so that later code
                // does not take it for its own failure.
                ws.set_neterr(false);
                continue;
            }
            structure = area.structure();
            area.close();
        } catch (const xb::Error&) {
            area.close();
            continue;
        }
        // Called after the file is closed and outside the try block, so an error raised by examine
        // reaches the caller instead of counting as an unreadable table.
        examine(file, structure);
    }
    area.close();
}

}  // namespace karteo
