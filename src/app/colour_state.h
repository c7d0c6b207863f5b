// Colour state: the colour sets of DATENEINLE and those INITIALIZE derives,
// and the levels of the sixteen palette registers the VGA adapter kept
// (native::PaletteLevels, which ui/native/palette fades).
#pragma once

#include <array>
#include <string>

namespace karteo {

namespace native {
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// The standard VGA text palette in 0..63 levels.
const std::array<Rgb, 16>& default_palette();

// The fade table (current levels of the fades) and the levels last written
// to each register; both start at the default palette.
struct PaletteLevels {
    std::array<Rgb, 16> table = default_palette();
    std::array<Rgb, 16> shown = default_palette();
};
}  // namespace native

struct ColourState {
    std::string _aktfarb;  // colour at start, restored at the end
    std::string _fstandard, _fueberschr, _fhletter, _fmenue, _famenue, _fumenue, _fuletter,
        _fumenu_, _fulette_, _faumenue, _faumen_, _fmenline, _fmessage, _fnwin, _fhwin, _fbrowse,
        _fhilfe, _fmess1, _fmess2;
    std::string _fhmenakt, _fumenakt, _fumena_, _fcopyrigh;
    native::PaletteLevels palette;
};

}  // namespace karteo
