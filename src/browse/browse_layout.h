// Browse layout: the geometry and the texts of the table browser that can be
// computed without a screen.
//
// DBFBROWSE draws its window from a BrowseLayout; DBSCREEN places the thumb
// and writes the status text computed here; the column search takes its
// entry picture, window width and prompt from search_setup(). All functions
// are pure; texts are CP437.
#pragma once

#include <string>

namespace karteo {

// The browser for a window (top, left, bottom, right) drawn with a shadow.
struct BrowseLayout {
    int t = 0, l = 0, b = 0, r = 0;  // window as called
    int frame_bottom = 0;            // B' = b - 1 (the shadow takes the last row)
    int frame_right = 0;             // R' = r - 1
    int grid_bottom_frame = 0;       // B'': B' - 2 with the hint line, else B'
    bool hints = false;
    // Grid rectangle given to DBEDIT.
    int zlo = 0, slo = 0, zru = 0, sru = 0;
    int first_data_row() const { return zlo + 2; }
    int scroll_col() const { return sru + 2; }
    int marker_row() const { return zlo - 2; }
    int marker_col() const { return sru - 8; }
    int status_row() const { return zru + 1; }
    int status_col() const { return slo + 2; }
    int title_row() const { return t + 1; }
    int title_col() const { return l + 2; }
    int hint_row() const { return grid_bottom_frame + 1; }
    // The two column-scroll triangles on the last frame row.
    int triangle_row() const { return b - 1; }
    int left_triangle_col() const { return frame_right - 2; }
    int right_triangle_col() const { return frame_right - 1; }
    int close_row() const { return zlo - 3; }
    int close_col() const { return slo - 1; }
};

BrowseLayout browse_layout(int top, int left, int bottom, int right, bool hints);

// Row of the scroll-bar thumb: zlo + 2 + INT(p * (zru - zlo - 2) + 0.5) with
// p = recno / lastrec capped at 1. A table without records puts the thumb on
// the first data row.
int thumb_row(long recno, long lastrec, int zlo, int zru);

// Record a click on scroll-bar row r (strictly between the end cells) goes
// to before SKIP 1: INT((r - zlo - 2) / (zru - zlo - 2) * lastrec).
long scroll_click_record(int r, int zlo, int zru, long lastrec);

// Status text of DBSCREEN:
// ►Abs.Pos.: n◄──►Anzahl: m◄── [►Gefilterte Anzahl: k◄──]
std::string browse_status_text(long recno, long lastrec, bool filteron, long anzfilter);

// Column heading: first letter upper case, the rest lower case.
std::string browse_heading(const std::string& name);

// Numeric entry picture: length nines; with d decimals length - 1 - d
// nines, ".", d nines.
std::string numeric_picture(int length, int decimals);

// Entry of the column search for a field of type C, N, D or L.
struct SearchSetup {
    bool searchable = true;  // false for memo fields
    std::string picture;     // "" = none
    int width = 0;           // window width
    std::string prompt;      // CP437
};
// grid_width_w = _SRU - _SLO - 34.
SearchSetup search_setup(char type, int length, int decimals, int w);

// Picture of the cell entry (GET_PIC, then capped to the grid width for
// characters): character "@KS" + min(length, 78, grid width); numeric a
// template of nines shaped like the value's STR form; others "".
std::string cell_picture(char type, int length, const std::string& str_form, int grid_width);

}  // namespace karteo
