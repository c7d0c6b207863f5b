/*
 * Draws a framed box over a saved piece of the screen and, when there are captions, loops until a
 * key or click picks one. The default call feeds the shared globals into the full one, which takes
 * its geometry from message_geometry, saves the area, draws, and then splits into the notice paths
 * and the button loop. Answers leave the loop through one closure that puts back screen, colour
 * and hot spots. A notice with timeout 0 instead passes the saved image to the caller, who later
 * gives it to rest_scree.
 */
#include "ui/message_box.h"

#include <vector>

#include "runtime/value/cp437.h"

#include "app/key_names.h"
#include "ui/layout.h"
#include "ui/menu.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

namespace {

// Exchanges only the first foreground/background pair and keeps what follows the comma: "W/B,N/W"
// becomes "B/W,N/W". A colour without a slash comes back unchanged.
std::string swap_pair(const std::string& colour) {
    auto p = colour.find('/');
    if (p == std::string::npos) return colour;
    std::string first = colour.substr(0, p);
    std::string rest = colour.substr(p + 1);
    auto comma = rest.find(',');
    std::string second = rest.substr(0, comma);
    std::string tail = comma == std::string::npos ? "" : rest.substr(comma);
    return second + "/" + first + tail;
}

}  // namespace

void clear_message(App& app) {
    app.globals()._mtext.fill("");
    app.globals()._mbutton.fill("");
}

void rest_scree(App& app, const WinData& w) { rest_scree(app, w.top, w.left, w.bottom, w.right, w.image); }

std::string meldung(App& app, double timeout, WinData* windata) {
    auto& g = app.globals();
    return meldung(app, g._mtext, g._mbutton, g._rtyp[1], g._fmess1, timeout, windata, 1,
                   g._fmess2);
}

std::string meldung(App& app, const Array<std::string, 6>& lines,
                    const Array<std::string, 3>& buttons, const std::string& frame,
                    const std::string& colour, double timeout, WinData* windata,
                    std::optional<int> start, std::optional<std::string> hotcolour) {
    xb::Proc proc(app.rt(), "MELDUNG");
    auto& con = app.console();
    auto& g = app.globals();

    // 1. Remember what the box must give back.
    Array<int, 4> mpos = g._mpos;
    native::mouseoff(app);
    const std::string colour_before = con.color();
    con.set_cursor(false);
    con.clear_typeahead();

    // 2.-4. Geometry.
    std::vector<std::string> body, captions;
    // The arrays count from 1 and the vectors from 0, so captions[i] below is buttons[i + 1].
    for (int i = 1; i <= 5; ++i) body.push_back(lines[i]);
    for (int i = 1; i <= 3; ++i) captions.push_back(buttons[i]);
    const MessageGeometry m = message_geometry(body, captions);
    const int top = m.top, left = m.left, bottom = m.bottom, right = m.right;
    // One extra row and column are saved because the shadow falls outside the frame; each restore
    // must use the same enlarged rectangle.
    const std::string saved = save_scree(app, top, left, bottom + 1, right + 1);
    native::mouseoff(app);

    // 5. The box and its lines.
    schatten(app, top, left, bottom, right, colour, frame);
    native::mouseoff(app);
    con.set_color(colour);
    for (int i = 1; i <= m.lines; ++i) {
        std::string line = lines[i].substr(0, static_cast<std::size_t>(kMessageLineMax));
        // Character 255 becomes a blank only in this copy, after the geometry has already counted
        // the line as part of the body.
        for (auto& c : line)
            if (static_cast<unsigned char>(c) == 255) c = ' ';
        con.say(top + i, left + 2, zentr(line, m.longest));
    }
    if (!lines[6].empty()) {
        int len = static_cast<int>(lines[6].size());
        // Centres the title on column 40, rounding down: 10 characters start at column 35, and so
        // do 9 (35.5 cut to 35).
        con.say(top, static_cast<int>(40.0 - len / 2.0), lines[6]);
    }

    // Shared exit of the button loop. The notice paths below don't use it, since two of them must
    // leave the box standing.
    auto finish = [&](const std::string& answer) {
        rest_scree(app, top, left, bottom + 1, right + 1, saved);
        native::mouseoff(app);
        con.set_color(colour_before);
        g._mpos = mpos;
        return answer;
    };

    // 6. Without buttons: a notice.
    if (m.buttons == 0) {
        // The box stays, so the saved image goes to windata; when windata is null the image is
        // dropped and the caller has nothing to restore from.
        if (timeout == 0) {
            g._mpos = mpos;
            con.set_color(colour_before);
            if (windata) *windata = WinData{top, left, bottom + 1, right + 1, saved};
            native::mouseon(app);
            return "";
        }
        // A negative timeout also leaves the box up, but hands out no window data and doesn't show
        // the pointer again.
        if (timeout < 0) {
            con.set_color(colour_before);
            g._mpos = mpos;
            return "";
        }
        g._mpos = mpos;
        con.set_color(colour_before);
        con.inkey(timeout);
        rest_scree(app, top, left, bottom + 1, right + 1, saved);
        native::mouseoff(app);
        // Only the low byte of the key is returned, so a code of 283 would come back as character
        // 27.
        int last = con.last_key();
        return std::string(1, static_cast<char>(last & 0xFF));
    }

    // 7. With buttons.
    const std::string hot = hotcolour ? *hotcolour : swap_pair(colour_before);
    std::string answers;
    // One letter per button in button order, so a position in answers is also the button's index.
    for (int i = 0; i < m.buttons; ++i) answers += static_cast<char>(hotkey_letter(captions[i]));
    int selected = start ? *start : 1;
    // A start outside the buttons present falls back to the first: start 3 with two buttons
    // selects 1.
    if (selected < 1 || selected > m.buttons) selected = 1;
    const int z = m.button_row;
    for (int i = 0; i < m.buttons; ++i) {
        con.set_color(colour);
        buchstabe_(app, z, m.starts[i], captions[i], hot);
    }
    using namespace xb::literals;
    const std::string single_cp = "┌─┐│┘─└│"_cp, double_cp = "╔═╗║╝═╚║"_cp;
    for (;;) {
        native::mouseoff(app);
        con.set_color(colour);
        for (int i = 0; i < m.buttons; ++i) {
            int len = static_cast<int>(captions[i].size());
            // The length includes the "^", which takes no cell. "^Ja" at column 10 has length 3
            // and fills columns 10 and 11, so the frame runs from 8 to 13 with one blank on either
            // side.
            con.box(z - 1, m.starts[i] - 2, z + 1, m.starts[i] + len,
                    i + 1 == selected ? double_cp : single_cp);
        }
        // Old keys are dropped before the wait. The pointer must be shown before it is confined,
        // and the confinement lifted before it is hidden, because mtextarea does nothing while the
        // pointer is off.
        con.clear_typeahead();
        native::mouseon(app);
        native::mtextarea(app, top, left, bottom, right);
        int key = con.inkey(0);
        native::mtextarea(app);
        native::mouseoff(app);

        if (key == taste::maus) {
            // The event queries answer only while the pointer is shown, so it comes on again
            // before the click is read.
            native::mouseon(app);
            if (native::meventbut(app, 1)) {
                int r = native::meventrow(app), c = native::meventcol(app);
                if (r == top && c == left) return finish("ESC");
                for (int i = 0; i < m.buttons; ++i) {
                    int len = static_cast<int>(captions[i].size());
                    // The hit area includes the button's frame, hence the row above and below and
                    // the same columns as in the box call.
                    if (r >= z - 1 && r <= z + 1 && c >= m.starts[i] - 2 && c <= m.starts[i] + len)
                        return finish(std::string(1, answers[static_cast<std::size_t>(i)]));
                }
            }
            continue;
        }
        if (key == taste::pfeil_link) {
            selected = selected == 1 ? m.buttons : selected - 1;
            continue;
        }
        if (key == taste::pfeil_rech) {
            selected = selected == m.buttons ? 1 : selected + 1;
            continue;
        }
        if (key == taste::esc) {
            // Pushing the mouse key and reading it straight back replaces Esc as the last key
            // read.
            con.push_key(taste::maus);
            con.inkey();
            return finish("ESC");
        }
        if (key > 0 && key < 256) {
            // Upper-casing by code page 437 lets a small letter match its caption's answer,
            // whichever button is highlighted at the time.
            unsigned char up = xb::cp437_upper(static_cast<unsigned char>(key));
            auto p = answers.find(static_cast<char>(up));
            if (up != 0 && p != std::string::npos) return finish(std::string(1, static_cast<char>(up)));
        }
        if (key == taste::enter)
            return finish(std::string(1, answers[static_cast<std::size_t>(selected - 1)]));
    }
}

}  // namespace karteo
