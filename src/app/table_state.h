// Table state: the open table's name and directory, its filter, sort, index
// and relation switches, and the scratch files this run made.
#pragma once

#include <string>
#include <vector>

#include "app/relation_state.h"

namespace karteo {

struct TableState {
    std::string dateiname;
    std::string _dir;
    bool _filteron = false;
    bool _sorton = false;
    bool _indexon = false;
    double _anzfilter = 0;
    bool _relok = false;
    std::string _datrel, _relsel, _relfeld;
    int _ranz = 0, _ranz1 = 0;
    // _RNAME, _RTYPE, _RLEN, _RDEZ of the active relation (_RANZ entries).
    std::vector<RelField> _rfields;
    // The table just opened has a code page byte the engine does not know:
    // the status row says so the next time it is drawn, once.
    std::string _cpnotice;
    // Scratch files this run made; the shut-down erases exactly these.
    std::vector<std::string> scratch_files;
};

}  // namespace karteo
