// Menu state: the menu catalogue (_HMENPKT, _UMENPKT1.._UMENPKT5,
// _UMESS1.._UMESS5), the open heading and item, the enabling flags, the
// function-key bar entries, and the action table with the hooks the menu
// engine calls (app/action_table.h fills and reads them).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "app/array.h"

namespace karteo {

class App;
struct MenuContext;

using MenuAction = std::function<void(App&, MenuContext&)>;

// What the menu engine and the key bindings call without knowing the
// folders that provide it; shell/ sets them at start.
struct MenuHooks {
    std::function<void(App&)> exit;  // Alt-X and the exit item (PROZ1_10)
    // HELP for a procedure, line and variable (F1).
    std::function<void(App&, const std::string&, int, const std::string&)> help;
    // Redraws the table status row; kind 0 "no table", 1 the open table.
    std::function<void(App&, int)> table_status;
    // _NEWDATEI: the combined records of the active relation into a new
    // table ("Speichern unter" under a relation); set by utilities/.
    std::function<bool(App&, const std::string&)> newdatei;
};

struct MenuState {
    Array<std::string, 5> _hmenpkt;
    Array<Array<std::string, 10>, 5> _umenpkt;  // _umenpkt[h][u] = _UMENPKTh[u]
    Array<Array<std::string, 10>, 5> _umess;    // _umess[h][u]   = _UMESSh[u]

    int _hmenwahl = 1;
    int _umenwahl = 1;
    std::string _menbild;
    bool _firstdruc = true;
    bool _wahlchang = false;
    Array<bool, 50> _menpktok;
    std::string _proz_ = " ";
    Array<std::string, 8> _fktkeys;

    // Menu actions by name ("PROZ1_1" ...), filled at start.
    std::map<std::string, MenuAction> menu_actions;
    MenuHooks hooks;
};

}  // namespace karteo
