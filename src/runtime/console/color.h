// Colour strings of the xBase console.
//
// A colour string is up to five comma-separated pairs, one per slot:
// standard, enhanced, border, background, unselected. In a pair the letters
// add up as bits (B 1, G 2, R 4; "GR" brown, "BG" cyan, "RB" magenta, "W" and
// "RGB" white, N black), digits 0..15 may stand for a colour number, "/"
// separates foreground from background, a "+" anywhere brightens the
// foreground and a "*" anywhere the background (bit 7). A pair without "/"
// sets the foreground on black; "I" is black on white, "X" blank on blank
// (attribute 0). An empty pair, and every slot beyond the string, keeps the
// slot's value. Parsing never fails: unknown characters are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xb {

enum class ColorSlot { Standard = 0, Enhanced = 1, Border = 2, Background = 3, Unselected = 4 };
inline constexpr int color_slot_count = 5;

// The DOS attribute of one pair; nullopt for an empty pair.
std::optional<std::uint8_t> parse_color_pair(std::string_view pair);

// The attributes a colour string gives each slot; nullopt where the string
// leaves the slot unchanged.
using ColorSlots = std::array<std::optional<std::uint8_t>, color_slot_count>;
ColorSlots parse_color_string(std::string_view text);

// The pair text of an attribute ("GR+/RB", "W/N*"), as SETCOLOR strings
// write it.
std::string color_pair_text(std::uint8_t attr);

}  // namespace xb
