/*
 * Stores menu actions by name in the App's globals and runs them from there, next to the exit,
 * help and status hooks. A missing action returns false; an unset hook is skipped silently.
 */
#include "app/action_table.h"

namespace karteo {

std::string action_name(int heading, int item) {
    return "PROZ" + std::to_string(heading) + "_" + std::to_string(item);
}

void add_menu_action(App& app, const std::string& name, MenuAction action) {
    app.globals().menu_actions[name] = std::move(action);
}

bool run_menu_action(App& app, const std::string& name, MenuContext& menu) {
    auto& actions = app.globals().menu_actions;
    auto it = actions.find(name);
    if (it == actions.end()) return false;
    MenuAction action = it->second;
    action(app, menu);
    return true;
}

void run_exit_hook(App& app) {
    // Copies the hook before calling it, so one that replaces itself keeps running intact.
    if (auto hook = app.globals().hooks.exit) hook(app);
}

void run_help_hook(App& app, const std::string& proc, int line, const std::string& var) {
    if (auto hook = app.globals().hooks.help) hook(app, proc, line, var);
}

void run_table_status_hook(App& app, int kind) {
    if (auto hook = app.globals().hooks.table_status) hook(app, kind);
}

}  // namespace karteo
