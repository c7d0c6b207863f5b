// The program frame's global variables: layout, menu catalogue and state,
// colours, table, mouse, message-box and error state.
//
// Every member keeps the name of the program's global variable in lower
// case. Arrays are 1-based as in the program (Array<T, N>: slots 1..N); an
// index outside them raises the run-time error "subscript range" instead of
// touching foreign memory. All members are created by INITIALIZE and live for
// the whole run; nothing here is shared between App objects.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/value/error.h"
#include "ui/native/mouse.h"
#include "ui/native/palette.h"

namespace karteo {

class App;
struct MenuContext;

// A fixed-length array indexed 1..N.
template <class T, std::size_t N>
class Array {
public:
    T& operator[](int i) { return slots_[check(i)]; }
    const T& operator[](int i) const { return slots_[check(i)]; }
    static constexpr int size() { return static_cast<int>(N); }
    void fill(const T& v) { slots_.fill(v); }  // AFILL
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    static std::size_t check(int i) {
        if (i < 1 || i > static_cast<int>(N)) throw xb::Error(xb::ErrorClass::Misc, "subscript range");
        return static_cast<std::size_t>(i - 1);
    }
    std::array<T, N> slots_{};
};

struct FrameGlobals {
    // ---- screen layout (DATENEINLE, adjusted by INITIALIZE) ----
    int _zueber = 0;
    std::string _ueberschr;
    std::string _ausrichtu = "Z";
    int _mzeile = 2;
    int _zmessage = 22;
    int _manz = 5;
    Array<int, 5> _mspalte;
    int _mspalteal = 67;
    Array<int, 5> _umlen;
    Array<int, 5> _umanz;
    std::string _hmzeichen;  // CP437 "▓"
    std::string _mrahmen;    // resolved frame string
    std::string _umrahmen;   // resolved frame string
    std::string _copyright;

    // ---- menu catalogue (_HMENPKT, _UMENPKT1.._UMENPKT5, _UMESS1.._UMESS5) ----
    Array<std::string, 5> _hmenpkt;
    Array<Array<std::string, 10>, 5> _umenpkt;  // _umenpkt[h][u] = _UMENPKTh[u]
    Array<Array<std::string, 10>, 5> _umess;    // _umess[h][u]   = _UMESSh[u]

    // ---- menu state ----
    int _hmenwahl = 1;
    int _umenwahl = 1;
    std::string _menbild;
    bool _firstdruc = true;
    bool _wahlchang = false;
    Array<bool, 50> _menpktok;
    std::string _proz_ = " ";
    Array<std::string, 8> _fktkeys;

    // ---- table state ----
    std::string dateiname;
    std::string _dir;
    bool _filteron = false;
    bool _sorton = false;
    bool _indexon = false;
    double _anzfilter = 0;
    bool _relok = false;
    std::string _datrel, _relsel, _relfeld;
    int _ranz = 0, _ranz1 = 0;

    // ---- mouse state ----
    bool _mouseda = false;
    int _m_zeile = 0;
    int _m_spalte = 0;
    bool _m_taste = false;
    Array<int, 4> _mpos;
    bool _f1da = false;

    // ---- message box, frames ----
    Array<std::string, 6> _mtext;
    Array<std::string, 3> _mbutton;
    Array<std::string, 5> _rtyp;
    Array<std::string, 1> _rtypd;

    // ---- error state (errors/) ----
    Array<std::string, 5> _errortext;
    std::string _errorart = "neu";
    std::string _fehler1, _fehler2, _fehler3;
    std::string _errwin;  // whole screen at dialog start

    // ---- progress bars (BALKEN, TACHO) ----
    bool _showbalke = false;
    double lauf = 0, balken_lae = 1;
    double tlauf = 0, tb_laenge = 1;

    std::string _aktfarb;

    // ---- menu actions by name (PROZ1_1 ...), filled at start ----
    std::map<std::string, std::function<void(App&, MenuContext&)>> menu_actions;
    // Scratch files this run made; the shut-down erases exactly these.
    std::vector<std::string> scratch_files;

    // ---- native layers (not program variables: the state the DOS driver
    // and the VGA adapter kept) ----
    native::MouseState mouse_layer;
    native::Palette palette;

    // ---- colours (DATENEINLE; derived ones by INITIALIZE) ----
    std::string _fstandard, _fueberschr, _fhletter, _fmenue, _famenue, _fumenue, _fuletter,
        _fumenu_, _fulette_, _faumenue, _faumen_, _fmenline, _fmessage, _fnwin, _fhwin, _fbrowse,
        _fhilfe, _fmess1, _fmess2;
    std::string _fhmenakt, _fumenakt, _fumena_, _fcopyrigh;
};

}  // namespace karteo
