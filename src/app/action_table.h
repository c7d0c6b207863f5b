// The action table: menu items run the procedure "PROZ" + h + "_" + u,
// looked up by that name in a table that each program folder fills at start
// through its own register_*_actions (called by shell/ only).
//
// A name that is not registered (an action that comes with a later module)
// does nothing; its enabling and display are complete all the same. The
// exit and help hooks let the menu engine and the key bindings reach the
// exit question and the help without knowing the folders that provide them.
//
// A folder adds its actions in its own actions.cpp, declared in its
// actions.h, and shell/actions.cpp (register_menu_actions) calls it:
//   void register_query_actions(App& app) {
//       add_menu_action(app, "PROZ2_5", [](App& a, MenuContext& m) { proz2_5(a, m); });
//   }
// An action relabels its own item through MenuContext (_umpkt) or, for the
// switch items, set_switch_label (app/enabling.h).
#pragma once

#include <string>

#include "app/app.h"

namespace karteo {

// The open pull-down: what a running menu action may see and change.
struct MenuContext {
    int _umnr = 0;                             // number of the open heading
    Array<std::string, 10>* _umpkt = nullptr;  // its item array (the catalogue itself)
    Array<std::string, 10>* _umess = nullptr;  // its message array
    int _breite = 0;                           // width w
    int _anzmpkt = 0;                          // item count k
    std::string _umenbild;                     // current item's row segment, unhighlighted
};

// "PROZ" + h + "_" + u.
std::string action_name(int heading, int item);
// Adds or replaces the action of that name ("PROZ1_1").
void add_menu_action(App& app, const std::string& name, MenuAction action);
// Runs the action of that name with the open pull-down; false when none is
// registered. The action may replace the table: a copy of it runs.
bool run_menu_action(App& app, const std::string& name, MenuContext& menu);

// The exit question (Alt-X, PROZ1_10) through the exit hook; nothing when
// no hook is set.
void run_exit_hook(App& app);
// HELP for procedure, line and variable through the help hook.
void run_help_hook(App& app, const std::string& proc, int line, const std::string& var);
// Redraws the table status row (kind 0: no table, 1: the open table).
void run_table_status_hook(App& app, int kind);

}  // namespace karteo
