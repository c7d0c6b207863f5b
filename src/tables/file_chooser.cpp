#include "tables/file_chooser.h"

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
    hooks.erase = [](App& a, const std::string& dos_name) { del(a, dos_name); };
    return dirsmall(app, hooks, mask, top, left, height, boxcolour, listcolour);
}

}  // namespace karteo
