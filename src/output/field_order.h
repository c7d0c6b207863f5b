// The order picker shared by list printing, label printing and the ASCII
// export: the user numbers the fields to output with Enter (or a right
// click) and goes on with Alt-W. _RANGACHOI is its list callback; its
// decisions are in field_order_rules.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/field_order_rules.h"
#include "runtime/forms/read.h"
#include "app/app.h"

namespace karteo {

// The fields of the current table as the picker lists them.
std::vector<OrderField> table_order_fields(App& app);

// The fields the list and the export offer: the relation's combined list
// while a relation is active, else the current table's fields.
std::vector<OrderField> list_order_fields(App& app);

// _SZUSATZ: the name slot's extra width, 9 while a relation is active.
int szusatz(App& app);

// The picker's window, left on screen for the caller to remove.
struct PickerWindow {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::string image;
};

// Opens the window at rows top..top+9, columns left+15..left+46+extra,
// unbinds Alt-X and runs the picker until the user goes on or cancels. On
// cancel Alt-X is bound again, the window removed and false returned; on
// going on the window stays (in win) and Alt-X stays unbound.
bool order_picker(App& app, const std::string& colour, int top, int left, int extra, OrderState& s,
                  PickerWindow& win);

void remove_window(App& app, const PickerWindow& win);

// The settings form that follows the picker: its window from (top, left)
// to (bottom, left + 56) in frame style 4 without arrows, the fields that
// add() puts into the list, read with the cursor on and the mouse key
// bound. Afterwards Alt-X is bound again, the cursor off, the colour set
// and both windows removed. Returns the key that ended the form (Esc: 27).
int read_settings_form(App& app, const std::string& colour, int top, int left, int bottom,
                       const PickerWindow& pick, const std::function<void(xb::GetList&)>& add);

}  // namespace karteo
