// The program's menu actions and hooks, registered at start, and the exit
// question with the shut-down.
//
// register_menu_actions is the one place that calls every folder's own
// registration (tables/actions.h, browse/actions.h, ...) and sets the exit,
// help and status hooks the menu engine calls.
#pragma once

#include "app/action_table.h"
#include "app/enabling.h"
#include "ui/menu_choice.h"

namespace karteo {

// Fills the action table with every action the program has and sets the
// hooks of app/action_table.h.
void register_menu_actions(App& app);
// Sets the exit, help and status hooks only (register_menu_actions does it too).
void install_menu_hooks(App& app);
// Asks whether to end; on "J" shuts the program down (throws xb::Quit).
void proz1_10(App& app);
// The shut-down sequence; ends with xb::Quit.
[[noreturn]] void shutdown(App& app);

}  // namespace karteo
