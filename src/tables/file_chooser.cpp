#include "tables/file_chooser.h"

#include <algorithm>

#include "runtime/value/cp437.h"
#include "tables/file_helpers.h"
#include "tables/structure_view.h"
#include "ui/pickers.h"

namespace karteo {

std::string dirsmall(App& app, const std::string& mask, int top, int left, int height,
                     const std::string& boxcolour, const std::string& listcolour) {
    ChooserHooks hooks;
    hooks.preview = [](App& a, const std::string& dos_name, int row, int col) {
        _lookstru(a, dos_name, row, col);
    };
    // The work file goes only when this run made it: a table of the user's
    // named so is listed like any other.
    hooks.erase = [](App& a, const std::string& dos_name) {
        const auto& made = a.globals().scratch_files;
        if (std::find(made.begin(), made.end(), xb::cp437_upper_text(dos_name)) != made.end()) del(a, dos_name);
    };
    return dirsmall(app, hooks, mask, top, left, height, boxcolour, listcolour);
}

}  // namespace karteo
