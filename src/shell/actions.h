// Menu dispatch and item enabling (MENUECHOIC, FREIGABE, PROZ1_10) and the
// name -> procedure table of the menu actions.
//
// Item u of heading h runs the procedure "PROZ" + h + "_" + u, looked up by
// that name in the table filled at start (register_menu_actions). A name
// that is not registered (an action that comes with a later module) does
// nothing; its enabling and display are complete all the same.
//
// Enabling states (_MENPKTOK, index (h - 1) * 10 + u):
//   no table  -- FREIGABE: items 1.1 1.5 1.6 1.9 1.10 4.4 5.1 5.2
//   table open -- set_table_open_enabling: all 50
//   relation   -- set_relation_enabling: all but 1.4 1.6 1.7 2.6 3.7 5.2
// Every change after start sets _WAHLCHANG so the open pull-down is redrawn.
#pragma once

#include <functional>
#include <string>

#include "shell/app.h"
#include "ui/menu.h"

namespace karteo {

using MenuAction = std::function<void(App&, MenuContext&)>;

// Adds or replaces the action of that name ("PROZ1_1").
void add_menu_action(App& app, const std::string& name, MenuAction action);
// Fills the table with every action the program has.
void register_menu_actions(App& app);

bool menuechoic(App& app, MenuContext& menu);
bool freigabe(App& app);
void set_table_open_enabling(App& app);
void set_relation_enabling(App& app);
// Asks whether to end; on "J" shuts the program down (throws xb::Quit).
void proz1_10(App& app);
// The shut-down sequence; ends with xb::Quit.
[[noreturn]] void shutdown(App& app);

// SET KEY ALT_X TO PROZ1_10, SET KEY F1 TO HELP.
void bind_alt_x(App& app);
void bind_f1(App& app);

// Scratch files this run made (index files "I_" + alias, "i_sound",
// "I_TEMP", ...) as DOS names; the shut-down erases them and no other file.
void note_scratch_file(App& app, const std::string& dos_name);

}  // namespace karteo
