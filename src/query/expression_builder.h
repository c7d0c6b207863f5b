// The expression builder (H_WAHL0 to H_WAHL4 and the loop of FILTERHELP and
// its sibling variants): a small menu over the dialog's input field that
// appends field names, operators, connectives and function templates to
// the text being edited.
//
// It works on the calling dialog's values, handed over in a
// BuilderContext; the variant (builder_rules.h) decides help codes, the
// items off under the dialog's restriction and the redisplay.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "query/builder_rules.h"
#include "runtime/value/value.h"
#include "app/app.h"

namespace karteo {

struct BuilderContext {
    std::string text;          // the text being edited (in and out)
    int zz1 = 3, ss1 = 2;      // builder's top-left corner
    std::string list_colour;   // _COLOR3
    int s1 = 4, zs1 = 0;       // dialog's left column, redisplay correction
    bool restricted = false;   // the variant's restriction holds (index dialog)
    int grouplen = 0;          // _GROUPLEN: length of the field picked last
};

// A dialog's builder context: the text of its input variable (empty when
// the variable holds no text), the builder's corner, the list colour and the
// dialog's left column; the variant-specific members stay at their defaults.
BuilderContext builder_context(const xb::Value& text, int zz1, int ss1, const std::string& list_colour, int s1);

// The text a dialog's input variable holds, or "" when it holds none.
std::string text_of(const xb::Value& v);

// The builder loop; returns when it is closed (Esc in its main menu, a
// click on its close box, or a function pick). The caller binds its own
// keys again afterwards (F1 to itself, Esc to _STOPDIR).
void run_builder(App& app, const BuilderVariant& variant, BuilderContext& ctx);

// The builder of the named variant (F1 in a condition dialog) over ctx;
// the condition as it leaves it, padded to the entry's condition_length.
xb::Value condition_from_builder(App& app, const char* variant, BuilderContext ctx);

// H_WAHL0: the main menu; 1..4 or 0 (Esc). Items whose flag is false
// cannot be chosen: the list is shown again.
int h_wahl0(App& app, int zz1, int ss1, const std::string& colour, const std::string& return_colour,
            const std::array<bool, builder_items>& selectable);
// H_WAHL1: the field picker; the chosen row or "".
std::string h_wahl1(App& app, int zz1, int ss1, const std::string& colour);
// H_WAHL2 to H_WAHL4 (which = 2, 3, 4): the chosen list text or "".
std::string h_wahl_list(App& app, int which, int zz1, int ss1, const std::string& colour);

}  // namespace karteo
