// InputDecoder: terminal input bytes -> xBase key codes and mouse events.
//
// Understands what xterm-like terminals send in raw mode: UTF-8 text (kept
// only where it is a CP437 character 32..126 or 128..254, so typing never
// yields a control code or the mouse key), control keys, CSI and SS3
// sequences for cursor, editing and function keys with their Shift, Ctrl
// and Alt modifiers (and the Linux console's F1..F5), Alt + letter as ESC
// prefix or as a meta byte, and SGR mouse reports (and the older X10 form).
// Unknown sequences are dropped whole.
//
// The decoder never waits. When the buffer ends in the middle of a sequence
// (a lone ESC, a partial CSI, a partial UTF-8 character) next() returns
// nothing and pending() is true; the caller waits the Esc timeout for more
// bytes and, when none come, calls expire(), which resolves it (a lone ESC
// is the Esc key, a lone meta byte is Alt + letter).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/console/backend.h"

namespace xb {

class InputDecoder {
public:
    void feed(std::string_view bytes) { buf_.append(bytes); }
    std::optional<InputEvent> next();
    bool pending() const { return !buf_.empty(); }
    std::optional<InputEvent> expire();

private:
    enum class Step { Event, Skip, Incomplete };
    Step decode(std::optional<InputEvent>& out, std::size_t& used, bool final_bytes);
    Step decode_escape(std::optional<InputEvent>& out, std::size_t& used, bool final_bytes);
    Step decode_csi(std::optional<InputEvent>& out, std::size_t& used);
    Step decode_utf8(std::optional<InputEvent>& out, std::size_t& used, bool final_bytes);
    std::optional<InputEvent> mouse(int code, int x, int y, bool release);

    std::string buf_;
    int buttons_ = 0;
};

}  // namespace xb
