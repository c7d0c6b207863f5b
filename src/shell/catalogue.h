// The program's fixed vocabulary: menu catalogue, layout constants, colour
// sets and frame styles (DATENEINLE, MACHLEER, ARRAYCHECK).
//
// All texts are CP437. DATENEINLE loads everything at every initialisation,
// so a run-time relabelling of an item (filter, sort, index, exact) lasts
// only until the next recovery. ARRAYCHECK derives pull-down widths and item
// counts from whatever the item arrays hold at the time.
#pragma once

#include <string>

#include "app/globals.h"

namespace karteo {

// The frame styles _RTYP[1..5] and _RTYPD[1] as CP437 strings.
std::string frame_style(int n);
std::string frame_style_double_box();

// Sets _MENPKTOK all false, empties the item and message arrays, then loads
// layout, colours (colour or monochrome set), headings, items and messages.
void dateneinle(Globals& g, bool colour_screen, const std::string& versi1,
                const std::string& versi2);
// Empties every item slot of the five pull-downs.
void machleer(Globals& g);
// _UMLEN (longest item, "^" counted) and _UMANZ (non-empty items) per heading.
void arraycheck(Globals& g);
// Fills _RTYP and _RTYPD.
void load_frame_styles(Globals& g);

// Foreground part (before the first "/") and background part (after it) of
// a colour pair, as INITIALIZE derives the highlight hotkey colours.
std::string colour_foreground(const std::string& pair);
std::string colour_background(const std::string& pair);

}  // namespace karteo
