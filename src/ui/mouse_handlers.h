// The mouse-key handlers of form input, the browse grid and text editing
// (_MOUSEPROZ, _MOUSEDBED, _MOUSEMEMO).
//
// A dialog binds one of them to the mouse key (255) for the duration of its
// wait; when a click arrives the handler reads the click (showing the
// pointer first, since the mouse layer answers only while it is shown),
// stores button, row and column in _M_TASTE, _M_ZEILE, _M_SPALTE, and puts
// the keys the click stands for into the type-ahead (mouse_handlers_logic.h),
// where the wait that called it reads them.
#pragma once

#include "app/app.h"

namespace karteo {

void _mouseproz(App& app);
void _mousedbed(App& app);
void _mousememo(App& app);

enum class MouseHandler { Proz, Dbed, Memo };
// SET KEY 255 TO the handler / SET KEY 255 TO.
void bind_mouse_key(App& app, MouseHandler which);
void unbind_mouse_key(App& app);
// _MPOS all -1.
void clear_hot_spots(App& app);

}  // namespace karteo
