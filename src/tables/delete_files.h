// "^Löschen" of the Datei menu (PROZ1_5): a file picked by a mask is
// erased through DEL. The open table's .DBF is refused; its memo and
// index files may go. A file that vanished before it was erased is passed
// over in silence.
//
// The mask is asked by the output dialogs' _MASKNAM, which the caller hands
// in (those dialogs build on the table helpers, not the other way round).
#pragma once

#include <functional>
#include <string>

#include "app/app.h"
#include "ui/menu.h"

namespace karteo {

// _MASKNAM (colour, top, left, default): the trimmed mask, "" on Esc.
using AskMask = std::function<std::string(App&, const std::string&, int, int, const std::string&)>;

void proz1_5(App& app, MenuContext& menu, const AskMask& masknam);

}  // namespace karteo
