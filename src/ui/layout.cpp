/*
 * Computes where texts and boxes go on a text screen, without drawing. The row builders return
 * strings of full width, and the message geometry derives the frame from the longest line and the
 * number of rows, then spreads the buttons inside it. Results depend on the arguments alone.
 */
#include "ui/layout.h"

#include <algorithm>

#include "runtime/value/cp437.h"

namespace karteo {

std::string zentr(const std::string& text, int width) {
    int len = static_cast<int>(text.size());
    if (len >= width) return text;
    // An odd remainder goes to the right: width 10 and length 5 give 2 blanks before and 3 after.
    int before = (width - len) / 2;
    return std::string(before, ' ') + text + std::string(width - len - before, ' ');
}

int center_column(int length) {
    // Length 80 moves to the 120-column formula and gives column 20; lengths above 120 are held at
    // 0.
    int w = length < 80 ? 80 : 120;
    int c = (w - length) / 2;
    return c < 0 ? 0 : c;
}

std::string textzeile_row(const std::string& text, const std::string& align) {
    int len = static_cast<int>(text.size());
    std::string row;
    char a = align.empty() ? ' ' : align[0];
    if (a == 'Z' || a == 'z') {
        // 40 - length / 2 with the fraction dropped
        int pad = static_cast<int>(40.0 - len / 2.0);
        row = std::string(pad > 0 ? pad : 0, ' ') + text;
    } else if (a == 'R' || a == 'r') {
        row = std::string(len < 80 ? 80 - len : 0, ' ') + text;
    } else {
        row = text;
    }
    row.resize(80, ' ');
    return row;
}

std::string zentr_row(const std::string& text, int width) {
    int len = static_cast<int>(text.size());
    int pad = static_cast<int>(width / 2.0 - len / 2.0);
    std::string row = std::string(pad > 0 ? pad : 0, ' ') + text;
    // Pads a short row and cuts a long one, so unlike zentr the result has exactly width
    // characters.
    row.resize(static_cast<std::size_t>(width), ' ');
    return row;
}

std::string strip_hotkey(const std::string& text) {
    auto p = text.find('^');
    if (p == std::string::npos) return text;
    return text.substr(0, p) + text.substr(p + 1);
}

int hotkey_position(const std::string& text) {
    auto p = text.find('^');
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}


unsigned char hotkey_letter(const std::string& text) {
    auto p = text.find('^');
    // A "^" as the last character has no letter after it and counts as no hotkey.
    if (p == std::string::npos || p + 1 >= text.size()) return 0;
    return xb::cp437_upper(static_cast<unsigned char>(text[p + 1]));
}

MessageGeometry message_geometry(const std::vector<std::string>& body,
                                 const std::vector<std::string>& captions) {
    MessageGeometry m;
    for (const auto& line : body) {
        if (line.empty() || m.lines == 5) break;
        ++m.lines;
        int len = std::min(static_cast<int>(line.size()), kMessageLineMax);
        if (len > m.longest) m.longest = len;
    }
    auto caption = [&](int i) -> std::string {
        return i < static_cast<int>(captions.size()) ? captions[static_cast<std::size_t>(i)] : "";
    };
    if (!caption(0).empty()) m.buttons = caption(1).empty() ? 1 : caption(2).empty() ? 2 : 3;
    // a is the number of rows inside the frame, with three extra for the button area. Two lines
    // with buttons give a = 5, top 9 and bottom 15, which leaves rows 10 to 14.
    int a = m.buttons > 0 ? m.lines + 3 : m.lines;
    m.top = 12 - (a + 1) / 2;
    m.bottom = 13 + a / 2;
    m.left = 38 - (m.longest + 1) / 2;
    m.right = 42 + m.longest / 2;
    if (m.buttons > 0) {
        m.button_row = m.bottom - 2;
        // Each caption counts 4 extra cells, less 4 once. The loop below ends on the first gap
        // that exceeds the room. For captions of 5 and 7 characters and a longest line of 30, sum
        // is 16 and the limit 28; gap 4 still fits, so g becomes 5 and the captions start at
        // columns 31 and 45.
        int sum = -4;
        for (int i = 0; i < m.buttons; ++i) sum += static_cast<int>(caption(i).size()) + 4;
        int g = 1;
        while (sum + (m.buttons + 1) * g <= (m.right - m.left) - 4 - m.buttons) ++g;
        m.gap = g;
        int col = m.left + 3 + g;
        for (int i = 0; i < m.buttons; ++i) {
            m.starts.push_back(col);
            col += static_cast<int>(caption(i).size()) + 4 + g;
        }
    }
    return m;
}

int fktzeile_column(const std::vector<std::string>& entries) {
    int x = 2;
    // After "F1~-Hilfe", 9 characters long, the next entry starts at 2 + 13 = 15.
    for (const auto& e : entries) x += static_cast<int>(e.size()) + 4;
    return x;
}

std::string status_suffix(bool sorton, bool filteron, bool indexon) {
    std::string parts;
    auto add = [&](const char* w) {
        if (!parts.empty()) parts += " & ";
        parts += w;
    };
    if (filteron) add("gefiltert");
    if (sorton) add("sortiert");
    if (indexon) add("indiziert");
    // The leading blank belongs to the suffix, so it can follow a text directly: filter and sort
    // give " (gefiltert & sortiert)".
    return parts.empty() ? std::string() : " (" + parts + ")";
}

}  // namespace karteo
