/*
 * Runs the pull-down menus and a free-standing choice list from keyboard and mouse. One pass opens
 * the pull-down of the current heading and stays in its key loop until the user leaves it; a
 * change of heading only updates the shared globals, and the next pass draws from them. Both loops
 * save the row under the selection bar, draw the bar, wait for a key and put the row back before
 * the bar moves. A mouse click ends the pull-down loop, and its position stays in the globals so
 * that the next pass can match it against the headings.
 */
#include "ui/menu.h"

#include <cstdio>

#include "runtime/value/cp437.h"
#include "ui/menu_choice.h"
#include "app/key_names.h"
#include "ui/status.h"
#include "app/engine.h"
#include "ui/layout.h"
#include "ui/native/native.h"
#include "ui/window.h"

namespace karteo {

namespace {

std::string right5(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d", n);
    return buf;
}

std::string right2(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d", n);
    return buf;
}

std::string pad(std::string s, int w) {
    if (static_cast<int>(s.size()) < w) s.resize(static_cast<std::size_t>(w), ' ');
    return s;
}

// A letter key in the sense of the menus: A-Z, a-z and the umlauts.
bool is_menu_letter(int key) {
    // The range is checked before the cast because a larger key code would be cut to a byte: 321
    // would become 65 and pass for "A".
    if (key <= 0 || key > 254) return false;
    unsigned char up = xb::cp437_upper(static_cast<unsigned char>(key));
    if (up >= 'A' && up <= 'Z') return true;
    return up == 0x8E || up == 0x99 || up == 0x9A;  // Ä Ö Ü
}

// The flags lie in one flat array, ten to a heading: heading 2, entry 3 is slot 13.
bool enabled(App& app, int h, int u) { return app.globals()._menpktok[(h - 1) * 10 + u]; }

void close_indexes_unless_indexon(App& app) {
    if (!app.globals()._indexon) close_current_indexes(app);
}

void call_help(App& app, const std::string& proz, int entry) {
    auto& g = app.globals();
    g._proz_ = proz;
    // The entry number is padded to five places, so entry 3 gives "_taste" followed by four blanks
    // and "3".
    run_help_hook(app, "MAKEMENU", 1, "_taste" + right5(entry));
    g._proz_ = " ";
}

}  // namespace

// The "^" takes no cell, so what follows it moves one column left. For " ^Ja " p is 2: the blank
// goes to col, "J" to col + 1 and "a " to col + 2. As p counts from 1, it is also the zero-based
// index of the letter.
void buchstabe_(App& app, int row, int col, const std::string& text, const std::string& hotcolour) {
    auto& con = app.console();
    int p = hotkey_position(text);
    if (p == 0) {
        con.say(row, col, text);
        return;
    }
    const std::string before = text.substr(0, static_cast<std::size_t>(p - 1));
    const std::string letter = text.substr(static_cast<std::size_t>(p), 1);
    const std::string rest = static_cast<std::size_t>(p + 1) < text.size() ? text.substr(static_cast<std::size_t>(p + 1)) : "";
    con.say(row, col, before);
    {
        ColourGuard keep(app);
        con.set_color(hotcolour);
        con.say(row, col + p - 1, letter);
    }
    con.say(row, col + p, rest);
}

void textzeile(App& app, const std::string& text, int row, const std::string& align,
               const std::string& colour) {
    ColourGuard keep(app);
    app.console().set_color(colour);
    app.console().say(row, 0, textzeile_row(text, align));
}

// Opens one pull-down and returns when it is left. The saved picture is restored first, which
// wipes the previous pull-down and the old heading mark; only then is the current heading marked
// and the list drawn over it.
void menuecreat(App& app) {
    xb::Proc proc(app.rt(), "MENUECREAT");
    auto& con = app.console();
    auto& g = app.globals();
    con.clear_typeahead();
    native::mouseoff(app);
    con.restore_screen(2, 0, g._mzeile + 15, 79, g._menbild);

    if (g._m_taste) {
        for (int i = 1; i <= g._manz; ++i) {
            // The last heading accepts clicks up to five columns further right than its text
            // length gives.
            int e = i == g._manz ? 5 : 0;
            int from = g._mspalte[i];
            int to = g._mspalte[i] + static_cast<int>(g._hmenpkt[i].size()) + e;
            if (g._m_zeile == g._mzeile && g._m_spalte >= from && g._m_spalte <= to) {
                g._hmenwahl = i;
                g._umenwahl = 1;
                break;
            }
        }
        // Cleared whether or not a heading was hit; otherwise the old click would choose the
        // heading again on the next call.
        g._m_taste = false;
    }

    {
        ColourGuard keep(app);
        con.set_color(g._famenue);
        int col = g._hmenwahl == g._manz ? g._mspalteal : g._mspalte[g._hmenwahl];
        buchstabe_(app, g._mzeile, col, g._hmenpkt[g._hmenwahl], g._fhmenakt);
    }
    makemenu(app, g._hmenwahl, g._umenpkt[g._hmenwahl], g._umess[g._hmenwahl]);
    // makemenu returns nothing and merely leaves on Alt-X, so the key is read again here to run
    // the exit hook.
    if (con.last_key() == taste::alt_x) run_exit_hook(app);
}

// Draws the list and handles keys until the user leaves it or _wahlchang is set. Entry i stands on
// row m + 1 + i. _umenbild holds the row under the bar for the current _umenwahl, so the order is
// fixed: unhighlight, change _umenwahl, save_segment, highlight.
void makemenu(App& app, int nr, Array<std::string, 10>& items, Array<std::string, 10>& messages) {
    xb::Proc proc(app.rt(), "MAKEMENU");
    auto& con = app.console();
    auto& g = app.globals();
    const int m = g._mzeile;
    const int s = g._mspalte[nr];
    MenuContext ctx;
    ctx._umnr = nr;
    ctx._umpkt = &items;
    ctx._umess = &messages;
    ctx._breite = g._umlen[nr];
    ctx._anzmpkt = g._umanz[nr];
    const int w = ctx._breite;
    const int k = ctx._anzmpkt;
    // The entry number may come from a longer list, so one outside this list falls back to 1.
    if (g._umenwahl < 1 || g._umenwahl > k) g._umenwahl = 1;

    auto draw_item = [&](int i) {
        ColourGuard keep(app);
        bool on = enabled(app, nr, i);
        con.set_color(on ? g._fumenue : g._fumenu_);
        buchstabe_(app, m + 1 + i, s, items[i], on ? g._fuletter : g._fulette_);
    };
    auto draw_all = [&]() {
        native::mouseoff(app);
        // The area is the box moved one row down and one column right. The box is drawn over it
        // afterwards, which leaves only a strip at the right and bottom edges.
        native::att(app, m + 2, s - 1, m + k + 3, s + w + 1, 8);
        {
            ColourGuard keep(app);
            con.set_color(g._fumenue);
            con.box(m + 1, s - 2, m + k + 2, s + w, g._umrahmen);
        }
        for (int i = 1; i <= k; ++i) draw_item(i);
    };
    auto save_segment = [&]() {
        ctx._umenbild = con.save_screen(m + 1 + g._umenwahl, s, m + 1 + g._umenwahl, s + w);
    };
    auto highlight = [&]() {
        int u = g._umenwahl;
        bool on = enabled(app, nr, u);
        {
            ColourGuard keep(app);
            con.set_color(on ? g._faumenue : g._faumen_);
            // Padded to the list width, so the bar has the same length for short and long entries.
            buchstabe_(app, m + 1 + u, s, pad(items[u], w), on ? g._fumenakt : g._fumena_);
        }
        zentr_(app, messages[u], g._fmessage, g._zmessage);
    };
    auto unhighlight = [&]() {
        native::mouseoff(app);
        con.restore_screen(m + 1 + g._umenwahl, s, m + 1 + g._umenwahl, s + w, ctx._umenbild);
    };
    auto run_current = [&]() {
        // A disabled entry can carry the bar and show its message, but choosing it runs nothing.
        if (enabled(app, nr, g._umenwahl)) menuechoic(app, ctx);
    };

    draw_all();
    for (;;) {
        // The pointer is hidden before the row is saved, so that it does not end up in the picture
        // that unhighlight puts back. It is shown only for the wait.
        native::mouseoff(app);
        save_segment();
        highlight();
        native::mouseon(app);
        int key = con.inkey(0);
        native::mouseoff(app);

        // Done once, after the first key: row 24 is wiped and gets the function-key entries and
        // the status line.
        if (g._firstdruc) {
            g._firstdruc = false;
            {
                ColourGuard keep(app);
                con.set_color(g._fmenue);
                con.say(24, 0, std::string(80, ' '));
            }
            fktzeile(app, 0, "F1~-Hilfe");
            fktzeile(app, 0, "ALT+X~-Ende");
            _aktdbfdat(app, g._fmenline, 0);
        }
        con.set_color(g._fumenue);

        bool leave = false;
        if (key == taste::f1) {
            call_help(app, std::to_string(nr), g._umenwahl);
            // The row goes back to its plain state because the loop head saves it again before
            // drawing the bar.
            unhighlight();
        } else if (key == taste::maus) {
            native::mouseon(app);
            g._m_taste = native::meventbut(app, 1);
            if (g._m_taste) {
                g._m_zeile = native::meventrow(app);
                g._m_spalte = native::meventcol(app);
                native::mouseoff(app);
                int r = g._m_zeile, c = g._m_spalte;
                // The caption's "^" counts in w but takes no cell, so the bar ends at column s + w
                // - 2.
                if (r >= m + 2 && r <= m + 1 + k && c >= s && c <= s + w - 2) {
                    unhighlight();
                    // The reverse of the row formula: with m = 2, a click on row 5 is entry 2.
                    g._umenwahl = r - m - 1;
                    save_segment();
                    highlight();
                    close_indexes_unless_indexon(app);
                    run_current();
                } else if (r == 24 && (c == 2 || c == 3)) {
                    // Columns 2 and 3 of row 24 carry "F1", columns 15 to 19 "ALT+X"; a click
                    // there acts like the key.
                    call_help(app, std::to_string(nr), g._umenwahl);
                } else if (r == 24 && c >= 15 && c <= 19) {
                    run_exit_hook(app);
                }
            }
            native::mouseoff(app);
            // Leaves even when the click hit nothing here. With _m_taste still set, menuecreat
            // then checks the position against the headings.
            leave = true;
        } else if (key == taste::bild_up) {
            unhighlight();
            // The first press goes to the top entry; pressed again there, it jumps to the last.
            // The opposite key mirrors this.
            g._umenwahl = g._umenwahl == 1 ? k : 1;
        } else if (key == taste::bild_down) {
            unhighlight();
            g._umenwahl = g._umenwahl == k ? 1 : k;
        } else if (key == taste::pfeil_down) {
            unhighlight();
            g._umenwahl = g._umenwahl == k ? 1 : g._umenwahl + 1;
        } else if (key == taste::pfeil_up) {
            unhighlight();
            g._umenwahl = g._umenwahl == 1 ? k : g._umenwahl - 1;
        } else if (key == taste::pfeil_rech) {
            // Moves round the bar, from the last heading to the first. The old pull-down is not
            // cleared here, since menuecreat restores the picture beneath it.
            g._hmenwahl = g._hmenwahl == g._manz ? 1 : g._hmenwahl + 1;
            g._umenwahl = 1;
            leave = true;
        } else if (key == taste::pfeil_link) {
            g._hmenwahl = g._hmenwahl == 1 ? g._manz : g._hmenwahl - 1;
            g._umenwahl = 1;
            leave = true;
        } else if (key == taste::esc || key == taste::alt_x) {
            leave = true;
        } else if ((key >= taste::alt_q && key <= taste::alt_m) || key == taste::alt_d) {
            for (int i = 1; i <= g._manz; ++i) {
                unsigned char letter = hotkey_letter(g._hmenpkt[i]);
                // The heading's hotkey is turned into a key name, "J" into "ALT_J", and the code
                // found for it is compared with the key pressed. Letters without a named key are
                // skipped. Without a match the heading stays as it is and the same pull-down is
                // opened again.
                auto code = taste::key_by_name(std::string("ALT_") + static_cast<char>(letter));
                if (code && *code == key) {
                    close_indexes_unless_indexon(app);
                    g._hmenwahl = i;
                    g._umenwahl = 1;
                    break;
                }
            }
            leave = true;
        } else if (key == taste::enter) {
            close_indexes_unless_indexon(app);
            run_current();
            unhighlight();
        } else if (is_menu_letter(key)) {
            close_indexes_unless_indexon(app);
            unsigned char up = xb::cp437_upper(static_cast<unsigned char>(key));
            int found = 0;
            // With the same hotkey on two entries, the first one wins.
            for (int i = 1; i <= k; ++i)
                if (hotkey_letter(items[i]) == up) {
                    found = i;
                    break;
                }
            if (found) {
                // From here _umenwahl names the new row while _umenbild still holds the old one,
                // so save_segment has to come before the next unhighlight.
                g._umenwahl = found;
                native::mouseoff(app);
                for (int i = 1; i <= k; ++i) draw_item(i);
                save_segment();
                if (enabled(app, nr, found)) {
                    highlight();
                    menuechoic(app, ctx);
                    unhighlight();
                }
            } else {
                unhighlight();
            }
        } else {
            unhighlight();
        }
        if (leave) return;
        // Nothing in this function sets the flag to true, so it must be raised by something called
        // from the loop or before it. It is cleared here so that it ends one pull-down only.
        if (g._wahlchang) {
            g._wahlchang = false;
            return;
        }
    }
}

// Returns the number of the chosen entry, counted from 1, or 0 for Esc, Alt-X and an empty list.
// The box is still on the screen at return; _mpos receives its upper left corner.
int togglemenu(App& app, int current, const std::vector<std::string>& items,
               const std::vector<std::string>& messages, int row, int col) {
    xb::Proc proc(app.rt(), "TOGGLEMENU");
    auto& con = app.console();
    auto& g = app.globals();
    const int k = static_cast<int>(items.size());
    if (k == 0) return 0;
    int w = 0;
    for (const auto& it : items) w = std::max(w, static_cast<int>(it.size()));
    int cur = current >= 1 && current <= k ? current : 1;
    auto message = [&](int i) -> std::string {
        // messages may be shorter than items; entries without a message show an empty one.
        return i - 1 < static_cast<int>(messages.size()) ? messages[static_cast<std::size_t>(i - 1)] : "";
    };
    auto draw_entries = [&]() {
        ColourGuard keep(app);
        con.set_color(g._fumenue);
        for (int i = 1; i <= k; ++i) buchstabe_(app, row - 1 + i, col + 1, items[static_cast<std::size_t>(i - 1)], g._fuletter);
    };
    native::mouseoff(app);
    native::att(app, row, col, row + 1 + k, col + w + 2, 8);
    {
        ColourGuard keep(app);
        con.set_color(g._fumenue);
        con.box(row - 1, col - 1, row + k, col + 1 + w, g._umrahmen);
        // This corner cell is the close box: a click on it is turned into Esc below.
        con.say(row - 1, col - 1, std::string(1, static_cast<char>(254)));
    }
    draw_entries();
    g._mpos[1] = row - 1;
    g._mpos[2] = col - 1;

    std::string segment;
    auto save_segment = [&]() { segment = con.save_screen(row - 1 + cur, col + 1, row - 1 + cur, col + 1 + w); };
    auto highlight = [&]() {
        {
            ColourGuard keep(app);
            con.set_color(g._faumenue);
            buchstabe_(app, row - 1 + cur, col + 1, pad(items[static_cast<std::size_t>(cur - 1)], w), g._fumenakt);
        }
        zentr_(app, message(cur), g._fmessage, g._zmessage);
    };
    auto unhighlight = [&]() {
        native::mouseoff(app);
        con.restore_screen(row - 1 + cur, col + 1, row - 1 + cur, col + 1 + w, segment);
    };
    auto done = [&](int result) {
        // The loop hides the pointer after each key, so the ways out of it go through here to show
        // it again.
        native::mouseon(app);
        return result;
    };

    for (;;) {
        native::mouseoff(app);
        save_segment();
        highlight();
        native::mouseon(app);
        int key = con.inkey(0);
        native::mouseoff(app);
        if (key == taste::f1) {
            // The list has no number of its own, so its position names it to the help: row 5,
            // column 12 give " 512".
            call_help(app, right2(row) + right2(col), cur);
            unhighlight();
        } else if (key == taste::maus) {
            native::mouseon(app);
            if (native::meventbut(app, 1)) {
                int r = native::meventrow(app), c = native::meventcol(app);
                native::mouseoff(app);
                if (r == row - 1 && c == col - 1) {
                    // The key is only queued; the next inkey reads it and the Esc branch returns
                    // 0.
                    con.push_key(taste::esc);
                } else if (r >= row && r <= row - 1 + k && c >= col + 1 && c <= col + w - 2) {
                    unhighlight();
                    cur = r - row + 1;
                    save_segment();
                    highlight();
                    // A click selects and answers at once, without Enter. The bar is moved first,
                    // so the screen shows what was chosen.
                    return done(cur);
                }
            }
            native::mouseoff(app);
        } else if (key == taste::bild_up) {
            unhighlight();
            cur = cur == 1 ? k : 1;
        } else if (key == taste::bild_down) {
            unhighlight();
            cur = cur == k ? 1 : k;
        } else if (key == taste::pfeil_down) {
            unhighlight();
            cur = cur == k ? 1 : cur + 1;
        } else if (key == taste::pfeil_up) {
            unhighlight();
            cur = cur == 1 ? k : cur - 1;
        } else if (key == taste::esc || key == taste::alt_x) {
            return done(0);
        } else if (key == taste::enter) {
            return done(cur);
        } else {
            int found = 0;
            // Keeps codes that do not fit a byte away from the cast, where they could match a
            // hotkey by accident.
            if (key > 0 && key < 255) {
                unsigned char up = xb::cp437_upper(static_cast<unsigned char>(key));
                for (int i = 1; i <= k; ++i)
                    if (hotkey_letter(items[static_cast<std::size_t>(i - 1)]) == up) {
                        found = i;
                        break;
                    }
            }
            if (found) {
                // The old bar's whole row back (its padding too) before it moves.
                unhighlight();
                draw_entries();
                // cur changes only after unhighlight, which uses it to find the row to restore.
                cur = found;
                save_segment();
                highlight();
                return done(cur);
            }
            unhighlight();
        }
    }
}

}  // namespace karteo
