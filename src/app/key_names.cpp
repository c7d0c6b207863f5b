/*
 * Translates a key name into its runtime key code by a linear search through a constant table.
 * Only the argument is folded to upper case, so table entries must be written in upper case to be
 * found.
 */
#include "app/key_names.h"

#include <cctype>
#include <string>

namespace karteo::taste {

namespace {
struct Named {
    const char* name;
    int code;
};
// A constant added to the header needs an entry here before it can be found by name; maus has
// none, so "MAUS" yields nullopt.
constexpr Named kNames[] = {
    {"ESC", esc}, {"ENTER", enter}, {"TAB", tab}, {"LEERTASTE", leertaste},
    {"PFEIL_UP", pfeil_up}, {"PFEIL_DOWN", pfeil_down}, {"PFEIL_LINK", pfeil_link},
    {"PFEIL_RECH", pfeil_rech}, {"BILD_UP", bild_up}, {"BILD_DOWN", bild_down}, {"POS1", pos1},
    {"ENDE", ende}, {"CTRL_POS1", ctrl_pos1}, {"CTRL_ENDE", ctrl_ende}, {"CTRL_B_UP", ctrl_b_up},
    {"CTRL_B_DOW", ctrl_b_dow}, {"EINFG", einfg}, {"ENTF", entf}, {"CTRL_W", ctrl_w},
    {"CTRL_Y", ctrl_y}, {"CTRL_T", ctrl_t}, {"F1", f1}, {"F2", f2}, {"F3", f3}, {"F4", f4},
    {"F5", f5}, {"F6", f6}, {"F7", f7}, {"F8", f8}, {"F9", f9}, {"F10", f10}, {"ALT_D", alt_d},
    {"ALT_Q", alt_q}, {"ALT_W", alt_w}, {"ALT_E", alt_e}, {"ALT_R", alt_r}, {"ALT_T", alt_t},
    {"ALT_Y", alt_y}, {"ALT_U", alt_u}, {"ALT_I", alt_i}, {"ALT_O", alt_o}, {"ALT_P", alt_p},
    {"ALT_A", alt_a}, {"ALT_S", alt_s}, {"ALT_F", alt_f}, {"ALT_G", alt_g}, {"ALT_H", alt_h},
    {"ALT_J", alt_j}, {"ALT_K", alt_k}, {"ALT_L", alt_l}, {"ALT_Z", alt_z}, {"ALT_X", alt_x},
    {"ALT_V", alt_v}, {"ALT_B", alt_b}, {"ALT_N", alt_n}, {"ALT_M", alt_m},
};
}  // namespace

std::optional<int> key_by_name(std::string_view name) {
    std::string up;
    // The cast matters because toupper is undefined for negative values, which a plain char above
    // 127 can have. For example, "alt_u" becomes "ALT_U".
    for (char c : name) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& n : kNames)
        if (up == n.name) return n.code;
    return std::nullopt;
}

}  // namespace karteo::taste
