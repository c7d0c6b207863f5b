/*
 * Computes where the browser's parts go and what its texts and entry pictures are, without
 * touching the screen or any table. The rectangle from browse_layout() supplies the row limits
 * that the two scroll-bar functions take, one mapping a record to a row and the other a row to a
 * record. The picture functions turn a field's type and width into entry templates cut to the room
 * at hand.
 */
#include "browse/browse_layout.h"

#include <algorithm>
#include <cmath>

#include "runtime/value/cp437.h"

namespace karteo {

using namespace xb::literals;

BrowseLayout browse_layout(int top, int left, int bottom, int right, bool hints) {
    BrowseLayout g;
    g.t = top;
    g.l = left;
    g.b = bottom;
    g.r = right;
    g.hints = hints;
    // For 5, 3, 21, 77 with hints the frame ends at row 20 and column 76, the grid frame at row
    // 18, and DBEDIT gets rows 8 to 17 and columns 4 to 73.
    g.frame_bottom = bottom - 1;
    g.frame_right = right - 1;
    g.grid_bottom_frame = hints ? g.frame_bottom - 2 : g.frame_bottom;
    g.zlo = top + 3;
    g.slo = left + 1;
    g.zru = g.grid_bottom_frame - 1;
    g.sru = g.frame_right - 3;
    return g;
}

int thumb_row(long recno, long lastrec, int zlo, int zru) {
    if (lastrec <= 0) return zlo + 2;
    // The cap matters past the last record, where recno is lastrec + 1. With rows 8 to 17, record
    // 50 of 100 gives 10 + INT(0.5 * 7 + 0.5) = 14.
    double p = std::min(1.0, static_cast<double>(recno) / static_cast<double>(lastrec));
    return zlo + 2 + static_cast<int>(std::floor(p * (zru - zlo - 2) + 0.5));
}

long scroll_click_record(int r, int zlo, int zru, long lastrec) {
    int span = zru - zlo - 2;
    // Too few rows between the arrows would divide by zero; 0 counts as the table's start for
    // mouse_click().
    if (span <= 0) return 0;
    return static_cast<long>(std::floor(static_cast<double>(r - zlo - 2) / span * lastrec));
}

std::string browse_status_text(long recno, long lastrec, bool filteron, long anzfilter) {
    const std::string sep = "\x11\xC4\xC4";  // ◄──
    std::string s = "\x10" "Abs.Pos.: " + std::to_string(recno) + sep;
    s += "\x10" "Anzahl: " + std::to_string(lastrec) + sep;
    if (filteron) s += "\x10" "Gefilterte Anzahl: " + std::to_string(anzfilter) + sep;
    return s;
}

std::string browse_heading(const std::string& name) {
    std::string h = name;
    for (std::size_t i = 0; i < h.size(); ++i) {
        char c = h[i];
        // Only ASCII letters change case; CP437 umlauts stay as they are.
        if (i == 0 && c >= 'a' && c <= 'z') h[i] = static_cast<char>(c - 'a' + 'A');
        if (i > 0 && c >= 'A' && c <= 'Z') h[i] = static_cast<char>(c - 'A' + 'a');
    }
    return h;
}

std::string numeric_picture(int length, int decimals) {
    if (length <= 0) return "9";
    // The point takes one place of the width: 8 with 2 decimals gives 99999.99. If no digit is
    // left before it, the picture is plain nines.
    if (decimals > 0 && length - 1 - decimals > 0)
        return std::string(static_cast<std::size_t>(length - 1 - decimals), '9') + "." +
               std::string(static_cast<std::size_t>(decimals), '9');
    return std::string(static_cast<std::size_t>(length), '9');
}

SearchSetup search_setup(char type, int length, int decimals, int w) {
    SearchSetup s;
    switch (type) {
        case 'C': {
            int shown = std::min(length, 78);
            s.width = length + 23;
            // A field wider than the room scrolls inside its entry: length 50 with w 35 gives
            // @KS35 and a window width of 58.
            if (shown > w) {
                shown = std::max(1, w);
                s.width = w + 23;
            }
            s.picture = "@KS" + std::to_string(shown);
            s.prompt = "Gesuchter String: ";
            break;
        }
        case 'N':
            s.picture = numeric_picture(length, decimals);
            s.width = static_cast<int>(s.picture.size()) + 20;
            s.prompt = "Gesuchte Zahl: ";
            break;
        case 'D':
            s.width = 34;
            s.prompt = "Gesuchtes Datum: ";
            break;
        case 'L':
            s.width = 22;
            s.prompt = "Gesuchter Wert: ";
            break;
        default:
            s.searchable = false;
            break;
    }
    return s;
}

std::string cell_picture(char type, int length, const std::string& str_form, int grid_width) {
    if (type == 'C') {
        int shown = std::min(length, 78);
        if (shown > grid_width) shown = std::max(1, grid_width);
        return "@KS" + std::to_string(shown);
    }
    if (type == 'N') {
        const std::string& t = str_form;  // STR() of the value: the field's width
        std::size_t dot = t.find('.');
        // An empty form has no shape to copy, so the field length decides, with at least one nine.
        if (t.empty()) return std::string(static_cast<std::size_t>(std::max(1, length)), '9');
        if (dot == std::string::npos) return std::string(t.size(), '9');
        return std::string(dot, '9') + "." + std::string(t.size() - dot - 1, '9');
    }
    return "";
}

}  // namespace karteo
