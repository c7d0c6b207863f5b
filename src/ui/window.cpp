#include "ui/window.h"

#include "runtime/value/cp437.h"
#include "ui/layout.h"
#include "ui/native/native.h"

namespace karteo {

namespace {

constexpr unsigned char kCloseBox = 254;
constexpr unsigned char kBlock = 219;
// Last column of the index bar (columns 27 to 52 of row 12).
constexpr int kBarLastColumn = 52;


void draw_window(App& app, int top, int left, int bottom, int right, const std::string& colour,
                 const std::string& frame) {
    auto& con = app.console();
    auto& g = app.globals();
    native::mouseoff(app);
    {
        ColourGuard keep(app);
        con.set_color(colour);
        native::att(app, top + 1, left + 1, bottom + 1, right + 1, 8);
        con.box(top, left, bottom, right, frame);
        con.say(top, left, std::string(1, static_cast<char>(kCloseBox)));
    }
    g._mpos[1] = top;
    g._mpos[2] = left;
    native::mouseon(app);
}

}  // namespace

std::string fenster(App& app, int top, int left, int bottom, int right, const std::string& colour,
                    const std::string& frame, bool shadow) {
    std::string saved = save_scree(app, top, left, bottom, right);
    if (shadow)
        draw_window(app, top, left, bottom - 1, right - 1, colour, frame);
    else {
        // Without shadow the box fills the rectangle; no attribute is laid.
        auto& con = app.console();
        native::mouseoff(app);
        {
            ColourGuard keep(app);
            con.set_color(colour);
            con.box(top, left, bottom, right, frame);
            con.say(top, left, std::string(1, static_cast<char>(kCloseBox)));
        }
        app.globals()._mpos[1] = top;
        app.globals()._mpos[2] = left;
        native::mouseon(app);
    }
    return saved;
}

void schatten(App& app, int top, int left, int bottom, int right, const std::string& colour,
              const std::string& frame) {
    draw_window(app, top, left, bottom, right, colour, frame);
}

std::string save_scree(App& app, int top, int left, int bottom, int right) {
    native::mouseoff(app);
    std::string image = app.console().save_screen(top, left, bottom, right);
    native::mouseon(app);
    return image;
}

void rest_scree(App& app, int top, int left, int bottom, int right, const std::string& image) {
    native::mouseoff(app);
    app.console().restore_screen(top, left, bottom, right, image);
    native::mouseon(app);
}

void zentr_(App& app, const std::string& text, const std::string& colour, int row) {
    zentr_(app, text, colour, row, 0, 80);
}

void zentr_(App& app, const std::string& text, const std::string& colour, int row, int col,
            int width) {
    ColourGuard keep(app);
    app.console().set_color(colour);
    app.console().say(row, col, zentr_row(text, width));
}

void center(App& app, int row, const std::string& text) {
    app.console().say(row, center_column(static_cast<int>(text.size())), text);
}

namespace {
// What BALKEN gives: the neutral value of the key type.
xb::Value balken_value(bool character_key) {
    return character_key ? xb::Value::chr("") : xb::Value::number(0, 1, 0);
}
}  // namespace

xb::Value balken(App& app, bool character_key) {
    auto& g = app.globals();
    if (g._showbalke && g.balken_lae > 0) {
        g.lauf += 1;
        while (g.lauf >= g.balken_lae) {
            // The engine may compute a key more often than there are
            // records (its type check); the bar never grows out of its box.
            if (app.console().col() <= kBarLastColumn)
                app.console().out(std::string(1, static_cast<char>(kBlock)));
            g.lauf -= g.balken_lae;
        }
        app.console().tick();
    }
    return balken_value(character_key);
}

bool tacho(App& app) {
    auto& g = app.globals();
    g.tlauf += 1;
    while (g.tb_laenge > 0 && g.tlauf >= g.tb_laenge) {
        app.console().out(std::string(1, static_cast<char>(kBlock)));
        g.tlauf -= g.tb_laenge;
    }
    app.console().tick();
    return true;
}

void register_frame_functions(App& app, xb::FunctionTable& table) {
    auto character = [](std::span<const xb::Value> args) {
        return !args.empty() && args[0].type() == xb::Type::L && args[0].logical_value();
    };
    // A progress call: index builds may evaluate the rest of a key on other
    // threads and call BALKEN once per key on their own.
    table.add_progress(
        "BALKEN",
        [&app, character](xb::Environment&, std::span<const xb::Value> args) { return balken(app, character(args)); },
        [character](xb::Environment&, std::span<const xb::Value> args) { return balken_value(character(args)); });
}

}  // namespace karteo
