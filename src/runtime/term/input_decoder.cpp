/*
 * Turns the terminal bytes collected in buf_ into key and mouse events. next() and expire() call
 * decode() on the front of the buffer; it passes ESC sequences to decode_escape() and
 * decode_csi(), and bytes from 0x80 up to decode_utf8(). Each step answers Event, Skip or
 * Incomplete and sets used to the number of bytes to drop. next() leaves an incomplete sequence in
 * place for more bytes, while expire() settles it with what is there. buttons_ carries the held
 * mouse buttons from one report to the next.
 */
#include "runtime/term/input_decoder.h"

#include <vector>

#include "runtime/console/keys.h"
#include "runtime/value/cp437.h"

namespace xb {

namespace {

InputEvent key_event(int code, bool alt_c = false) {
    InputEvent ev;
    ev.key = code;
    ev.alt_c = alt_c;
    return ev;
}

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::optional<InputEvent> alt_letter(unsigned char c) {
    if (!is_letter(c)) return std::nullopt;
    return key_event(key::alt(static_cast<char>(c)), c == 'c' || c == 'C');
}

// Modifier parameter of xterm sequences: 2 Shift, 3 Alt, 5 Ctrl, ...
struct Mods {
    bool shift = false, alt = false, ctrl = false;
};
// The parameter is 1 plus the modifier bits: 5 gives 4, Ctrl alone, and 6 gives 5, Shift and Ctrl.
// Values below 2 mean no modifier.
Mods mods_of(int p) {
    Mods m;
    if (p < 2) return m;
    int bits = p - 1;
    m.shift = bits & 1;
    m.alt = bits & 2;
    m.ctrl = bits & 4;
    return m;
}

// With several modifiers Ctrl wins over Alt, and Alt over Shift. F11 and F12 give their plain code
// whatever is held.
std::optional<int> function_key(int n, Mods m) {
    if (n < 1 || n > 12) return std::nullopt;
    if (n <= 10) {
        if (m.ctrl) return key::ctrl_fn(n);
        if (m.alt) return key::alt_fn(n);
        if (m.shift) return key::shift_fn(n);
    }
    return key::fn(n);
}

// Shared by the ESC [ and ESC O forms. Shift and Alt do not change the cursor keys; P to S are F1
// to F4.
std::optional<int> cursor_key(char final, Mods m) {
    switch (final) {
        case 'A': return key::up;
        case 'B': return key::down;
        case 'C': return m.ctrl ? key::ctrl_right : key::right;
        case 'D': return m.ctrl ? key::ctrl_left : key::left;
        case 'H': return m.ctrl ? key::ctrl_home : key::home;
        case 'F': return m.ctrl ? key::ctrl_end : key::end;
        case 'P': return function_key(1, m);
        case 'Q': return function_key(2, m);
        case 'R': return function_key(3, m);
        case 'S': return function_key(4, m);
        default: return std::nullopt;
    }
}

std::optional<int> tilde_key(int n, Mods m) {
    switch (n) {
        case 1: case 7: return m.ctrl ? key::ctrl_home : key::home;
        case 4: case 8: return m.ctrl ? key::ctrl_end : key::end;
        case 2: return key::ins;
        case 3: return key::del;
        case 5: return m.ctrl ? key::ctrl_pgup : key::pgup;
        case 6: return m.ctrl ? key::ctrl_pgdn : key::pgdn;
        // The numbering skips 16 and 22, hence three offsets: 15 is F5, 17 is F6, 21 is F10 and 23
        // is F11.
        case 11: case 12: case 13: case 14: case 15: return function_key(n - 10, m);
        case 17: case 18: case 19: case 20: case 21: return function_key(n - 11, m);
        case 23: case 24: return function_key(n - 12, m);
        default: return std::nullopt;
    }
}

// A sequence longer than this is not one a terminal sends.
constexpr std::size_t max_sequence = 32;

}  // namespace

std::optional<InputEvent> InputDecoder::mouse(int code, int x, int y, bool release) {
    if (code & 64) return std::nullopt;  // wheel
    int row = y - 1, col = x - 1;
    // The low two bits name the button and 32 marks motion. Motion must be tested first: 35 is 32
    // + 3, a move with no button held, and would otherwise pass for a release. After both tests
    // button is 0 to 2, a valid index for the tables.
    int button = code & 3;
    bool motion = code & 32;
    MouseInput m;
    m.row = row;
    m.col = col;
    static constexpr int bits[3] = {mouse_button::left, mouse_button::middle, mouse_button::right};
    static constexpr int press_masks[3] = {mouse_mask::left_pressed, mouse_mask::middle_pressed,
                                           mouse_mask::right_pressed};
    if (motion) {
        m.mask = mouse_mask::moved;
    } else if (button == 3) {
        // X10 form: a release without the button's number.
        buttons_ = 0;
        m.mask = mouse_mask::left_released;
    } else if (release) {
        buttons_ &= ~bits[button];
        // The shift relies on each button's release bit standing one place above its press bit in
        // mouse_mask.
        m.mask = press_masks[button] << 1;
    } else {
        buttons_ |= bits[button];
        m.mask = press_masks[button];
    }
    m.buttons = buttons_;
    // Checked only after buttons_ is updated, so a button released outside the screen does not
    // stay held, though no event is reported.
    if (row < 0 || col < 0 || row >= screen_rows || col >= screen_cols) return std::nullopt;
    InputEvent ev;
    ev.kind = InputEvent::Kind::Mouse;
    ev.mouse = m;
    return ev;
}

InputDecoder::Step InputDecoder::decode_csi(std::optional<InputEvent>& out, std::size_t& used) {
    // buf_ = ESC '[' ...
    if (buf_.size() >= 3 && buf_[2] == 'M') {  // X10 mouse: ESC [ M b x y
        // Each of the three bytes is offset by 32: a space and two exclamation marks (32, 33, 33)
        // give code 0, x 1, y 1, a left press at row 0, column 0.
        if (buf_.size() < 6) return Step::Incomplete;
        used = 6;
        int b = static_cast<unsigned char>(buf_[3]) - 32;
        int x = static_cast<unsigned char>(buf_[4]) - 32;
        int y = static_cast<unsigned char>(buf_[5]) - 32;
        out = mouse(b, x, y, false);
        return out ? Step::Event : Step::Skip;
    }
    // Must come before the scan below, which would take the second bracket for the final byte and
    // leave the letter behind as typed text.
    if (buf_.size() >= 3 && buf_[2] == '[') {  // Linux console F1..F5: ESC [ [ A .. E
        if (buf_.size() < 4) return Step::Incomplete;
        used = 4;
        char f = buf_[3];
        if (f < 'A' || f > 'E') return Step::Skip;
        out = key_event(key::fn(f - 'A' + 1));
        return Step::Event;
    }
    std::size_t i = 2;
    bool sgr_mouse = buf_.size() > 2 && buf_[2] == '<';
    if (sgr_mouse) i = 3;
    while (i < buf_.size()) {
        auto c = static_cast<unsigned char>(buf_[i]);
        if (c >= 0x40 && c <= 0x7E) break;
        if (c < 0x20 || c > 0x3F) {  // not a sequence after all
            // The offending byte stays in the buffer, as it may start a sequence of its own: in
            // ESC [ 1 ESC [ A three bytes are dropped and the rest decodes as the up key.
            used = i;
            return Step::Skip;
        }
        ++i;
    }
    // Without a final byte the sequence waits for more, but past max_sequence all of it is
    // dropped, so that stray bytes cannot block the input behind them.
    if (i >= buf_.size()) return buf_.size() > max_sequence ? (used = buf_.size(), Step::Skip) : Step::Incomplete;
    char final = buf_[i];
    used = i + 1;
    std::vector<int> params;
    {
        // -1 marks an empty field, for which param() gives the default. ESC [ 1 ; 5 C yields 1 and
        // 5, so mods_of(5) sets Ctrl and the key is ctrl_right.
        int cur = -1;
        for (std::size_t k = sgr_mouse ? 3 : 2; k < i; ++k) {
            char c = buf_[k];
            if (c >= '0' && c <= '9') {
                cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
                // The cap keeps the next multiplication by ten within int, however many digits
                // arrive.
                if (cur > 100000) cur = 100000;
            } else if (c == ';') {
                params.push_back(cur);
                cur = -1;
            }
        }
        params.push_back(cur);
    }
    auto param = [&](std::size_t n, int def) { return n < params.size() && params[n] >= 0 ? params[n] : def; };
    if (sgr_mouse) {
        if (final != 'M' && final != 'm') return Step::Skip;
        // The final letter tells press (M) from release (m). ESC [ < 0 ; 10 ; 5 M is a left press
        // at row 4, column 9.
        out = mouse(param(0, 0), param(1, 1), param(2, 1), final == 'm');
        return out ? Step::Event : Step::Skip;
    }
    Mods m = mods_of(param(1, 1));
    std::optional<int> code;
    if (final == '~') code = tilde_key(param(0, 0), m);
    else if (final == 'Z') code = key::shift_tab;
    else code = cursor_key(final, m);
    if (!code) return Step::Skip;
    out = key_event(*code);
    return Step::Event;
}

InputDecoder::Step InputDecoder::decode_escape(std::optional<InputEvent>& out, std::size_t& used,
                                               bool final_bytes) {
    if (buf_.size() < 2) {
        // A lone ESC may be the Esc key or the start of a sequence; only expire(), which sets
        // final_bytes, decides for the key.
        if (!final_bytes) return Step::Incomplete;
        used = 1;
        out = key_event(key::esc);
        return Step::Event;
    }
    auto b1 = static_cast<unsigned char>(buf_[1]);
    if (b1 == '[') {
        Step s = decode_csi(out, used);
        if (s == Step::Incomplete && final_bytes) {
            // ESC [ and nothing that completes it: Esc, and the rest dropped.
            used = buf_.size();
            out = key_event(key::esc);
            return Step::Event;
        }
        return s;
    }
    if (b1 == 'O') {
        if (buf_.size() < 3) {
            if (!final_bytes) return Step::Incomplete;
            // ESC O with nothing after it is taken as Alt-O.
            used = 2;
            out = alt_letter('O');
            return Step::Event;
        }
        used = 3;
        char f = buf_[2];
        std::optional<int> code = f == 'M' ? std::optional<int>(key::enter) : cursor_key(f, Mods{});
        if (!code) return Step::Skip;
        out = key_event(*code);
        return Step::Event;
    }
    if (is_letter(b1)) {
        used = 2;
        out = alt_letter(b1);
        return Step::Event;
    }
    if (b1 >= 0x20 && b1 < 0x7F) {  // Alt + a character without a code
        used = 2;
        return Step::Skip;
    }
    used = 1;  // Esc, and the next byte begins something new
    out = key_event(key::esc);
    return Step::Event;
}

InputDecoder::Step InputDecoder::decode_utf8(std::optional<InputEvent>& out, std::size_t& used,
                                             bool final_bytes) {
    auto b = static_cast<unsigned char>(buf_[0]);
    // Bytes 0x80 to 0xC1 cannot start a UTF-8 character and get 0. Those from 0xF8 up get 3 here,
    // but the next line sends them to the meta form too.
    std::size_t need = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    bool meta = need == 0 || b >= 0xF8;
    if (!meta) {
        std::size_t have = 1;
        while (have < need && have < buf_.size() &&
               (static_cast<unsigned char>(buf_[have]) & 0xC0) == 0x80)
            ++have;
        if (have < need) {
            // Waits only while every byte so far fits; a wrong byte settles the matter at once.
            if (have == buf_.size() && !final_bytes) return Step::Incomplete;
            meta = true;  // a lead byte without its continuation: the meta form
        }
    }
    if (meta) {
        used = 1;
        // The meta form is a letter with the high bit set: 0xE1 without continuation bytes becomes
        // 0x61, Alt-A. Just this byte is used, so what follows is decoded afresh.
        out = alt_letter(b & 0x7F);
        return out ? Step::Event : Step::Skip;
    }
    used = need;
    std::size_t i = 0;
    char32_t c = utf8_decode(std::string_view(buf_).substr(0, need), i);
    int code = cp437_from_unicode(c);
    // Only characters in the upper half of CP437 become keys: the bytes C3 A9 are U+00E9, code
    // 130. Others are dropped whole.
    if (code < 128 || code > 254) return Step::Skip;
    out = key_event(code);
    return Step::Event;
}

InputDecoder::Step InputDecoder::decode(std::optional<InputEvent>& out, std::size_t& used,
                                        bool final_bytes) {
    // Needs a non-empty buf_, which the loops of both callers ensure.
    auto b = static_cast<unsigned char>(buf_[0]);
    used = 1;
    if (b == 0x1B) return decode_escape(out, used, final_bytes);
    if (b >= 0x80) return decode_utf8(out, used, final_bytes);
    if (b == 0x7F || b == 0x08) {
        out = key_event(key::backspace);
        return Step::Event;
    }
    if (b == 0x13) {  // Ctrl-S arrives as 0
        out = key_event(0);
        return Step::Event;
    }
    if (b == 0 || (b >= 0x1C && b <= 0x1F)) return Step::Skip;
    // Plain ASCII and the remaining control bytes are their own key codes.
    out = key_event(b);
    return Step::Event;
}

// Skipped sequences are passed over in the loop, so an empty result means that the buffer is empty
// or holds only the start of a sequence.
std::optional<InputEvent> InputDecoder::next() {
    while (!buf_.empty()) {
        std::optional<InputEvent> ev;
        std::size_t used = 0;
        Step s = decode(ev, used, false);
        if (s == Step::Incomplete) return std::nullopt;
        buf_.erase(0, used);
        if (s == Step::Event) return ev;
    }
    return std::nullopt;
}

std::optional<InputEvent> InputDecoder::expire() {
    while (!buf_.empty()) {
        std::optional<InputEvent> ev;
        std::size_t used = 0;
        Step s = decode(ev, used, true);
        if (s == Step::Incomplete) used = buf_.size();
        // At least one byte goes in every pass, so the loop ends. Bytes behind a returned event
        // stay for the next call.
        buf_.erase(0, used ? used : 1);
        if (s == Step::Event) return ev;
    }
    return std::nullopt;
}

}  // namespace xb
