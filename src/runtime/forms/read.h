// GET and READ: form input on the console.
//
// A Get binds a variable by reference (read and write functions, or a
// Value& through bind()), carries its xBase name for READVAR(), a picture
// (picture.h) and a VALID callable. GetList::get() shows the field at once,
// as @ ... GET does; read() runs the READ over all fields and then empties
// the list, as READ does.
//
// States of a READ (read() moves between them):
//   Enter field i  -> the variable is read into a GetBuffer, READVAR() is
//                     the field's name, the field is drawn in the enhanced
//                     colour (all others in the unselected colour, slot 5)
//   Edit           -> keys from the console's shared wait (SET KEY handlers
//                     run there: before one runs the typed text is assigned
//                     to the variable and ROW()/COL() are the field's
//                     position; afterwards the field re-reads a variable the
//                     handler changed and keeps its cursor)
//   Leave          -> Enter/Down (next), Up (previous), Ctrl-Home (first),
//                     PgUp/PgDn/Ctrl-W (end), a field typed full without SET
//                     CONFIRM (next):
//                     an invalid date keeps the field; otherwise the text is
//                     assigned and the VALID runs (ROW()/COL() at the field);
//                     false keeps the field (re-read from the variable)
//   End            -> after the last field, Up on the first, PgUp, PgDn,
//                     Ctrl-W, Esc (no VALID, the field's text not assigned,
//                     the variable as it was when the field was entered),
//                     or CLEAR GETS from a handler or VALID (no VALID runs).
// LASTKEY() is the key that ended the READ; UPDATED() tells whether a
// field's changed text was assigned (on leaving it, or before a handler;
// Esc takes back the field's own share). Runtime::read_state() holds READVAR(),
// UPDATED() and the CLEAR GETS request; a nested READ (inside a handler)
// saves and restores the outer one's state.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/value/value.h"

namespace xb {

using Valid = std::function<bool()>;

struct Get {
    int row = 0;
    int col = 0;
    std::string name;  // upper-case xBase name (READVAR())
    std::function<Value()> read;
    std::function<void(const Value&)> write;
    std::string picture;
    Valid valid;  // empty: the field can always be left
};

// A Get bound to a Value variable.
Get bind(int row, int col, Value& var, std::string_view name, std::string_view picture = "",
         Valid valid = {});

class GetList {
public:
    explicit GetList(Runtime& rt) : rt_(rt) {}

    // @ row, col GET var ...: adds the field and shows it.
    Get& add(Get g);
    Get& get(int row, int col, Value& var, std::string_view name, std::string_view picture = "",
             Valid valid = {});
    // @ row, col SAY label GET var ...: the label at (row, col) in the
    // standard colour, the field one column after it.
    Get& say_get(int row, int col, std::string_view label, Value& var, std::string_view name,
                 std::string_view picture = "", Valid valid = {});

    // READ. Returns the key that ended it (LASTKEY()); the list is empty
    // afterwards.
    int read();

    std::size_t size() const { return gets_.size(); }
    void clear() { gets_.clear(); }

private:
    void draw(const Get& g, const std::string& text, bool active);
    Runtime& rt_;
    std::vector<Get> gets_;
};

// CLEAR GETS from a SET KEY handler or a VALID: the running READ ends
// without running a VALID.
void clear_gets(Runtime& rt);
// READVAR(), UPDATED().
std::string readvar(Runtime& rt);
bool updated(Runtime& rt);

// @ row, col SAY value PICTURE p: on the screen, or on the printer under
// SET DEVICE TO PRINTER.
void say(Runtime& rt, int row, int col, const Value& value, std::string_view picture = "");

}  // namespace xb
