// The pull-down menu engine (MENUECREAT, MAKEMENU), the pop-up menu
// (TOGGLEMENU) and two drawing helpers (BUCHSTABE_, TEXTZEILE).
//
// The menu bar always has exactly one pull-down open. MENUECREAT draws the
// heading highlight over the clean background _MENBILD and runs MAKEMENU,
// which reads keys and clicks until the pull-down is to be left (heading
// change, click, Esc, Alt-X, a change of item states); the main loop then
// calls MENUECREAT again. Items run through MENUECHOIC only when enabled.
//
// MAKEMENU loop states: drawn -> waiting for a key -> acting -> (leave |
// next pass). The open pull-down's state (MenuContext) is handed to the
// actions it runs, so that they can relabel their own item.
#pragma once

#include <string>
#include <vector>

#include "app/action_table.h"

namespace karteo {


// Draws text with one "^" at (row, col): the hotkey letter in hotcolour,
// the rest in the colour set at the time, the "^" taking no cell.
void buchstabe_(App& app, int row, int col, const std::string& text, const std::string& hotcolour);
// A whole 80-column row, "Z" centred, "R" right, otherwise left.
void textzeile(App& app, const std::string& text, int row, const std::string& align,
               const std::string& colour);

// Shows the menu bar with the current heading open and lets the user choose
// from its pull-down until the pull-down is to be left.
void menuecreat(App& app);
// Runs the open pull-down nr: moves the highlight, opens other headings,
// runs the chosen enabled item, shows help on F1.
void makemenu(App& app, int nr, Array<std::string, 10>& items, Array<std::string, 10>& messages);
// A pop-up menu of all non-empty entries at (row, col); the chosen entry's
// number or 0.
int togglemenu(App& app, int current, const std::vector<std::string>& items,
               const std::vector<std::string>& messages, int row, int col);

}  // namespace karteo
