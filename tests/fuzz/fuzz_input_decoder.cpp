// Terminal input is outside input: any byte stream must decode without a
// crash, produce only key codes the console knows, never the mouse key from
// typing, and mouse cells on the screen only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/console/keys.h"
#include "runtime/term/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    xb::InputDecoder d;
    // Feed in two pieces so that sequences split across reads are exercised.
    std::size_t half = size / 2;
    auto check = [](const xb::InputEvent& ev) {
        if (ev.kind == xb::InputEvent::Kind::Mouse) {
            if (ev.mouse.row < 0 || ev.mouse.row >= xb::screen_rows || ev.mouse.col < 0 ||
                ev.mouse.col >= xb::screen_cols)
                std::abort();
        } else if (ev.key < xb::key::f12 || ev.key > xb::key::alt_m || ev.key == xb::key::mouse) {
            std::abort();
        }
    };
    d.feed(std::string_view(reinterpret_cast<const char*>(data), half));
    while (auto ev = d.next()) check(*ev);
    d.feed(std::string_view(reinterpret_cast<const char*>(data) + half, size - half));
    for (int guard = 0; guard < 100000; ++guard) {
        auto ev = d.next();
        if (!ev && d.pending()) ev = d.expire();
        if (!ev) {
            if (!d.pending()) break;
            continue;
        }
        check(*ev);
    }
    if (d.pending()) std::abort();  // expire() must always make progress
    return 0;
}
