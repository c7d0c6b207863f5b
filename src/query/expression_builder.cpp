/*
 * Lets the user put a condition together from lists instead of typing it. run_builder loops over
 * the main menu of h_wahl0, opens the sub-picker for the chosen item and appends the pick to
 * ctx.text, redrawing the input field after each round. The sub-pickers share run_picker, which
 * saves the screen under its window and puts it back. Screen positions travel through the global
 * _mpos, which h_wahl0 sets and the pickers rely on, so a picker has to run after it. On leaving,
 * run_builder restores the first two entries and may queue keys for the waiting input field.
 */
#include "query/expression_builder.h"

#include "app/relation.h"

#include "app/engine.h"
#include "query/field_rows.h"
#include "query/filter_rules.h"
#include "runtime/console/keys.h"
#include "runtime/value/text.h"
#include "ui/menu_choice.h"
#include "ui/mouse_handlers.h"
#include "ui/native/native.h"
#include "ui/pickers.h"
#include "ui/window.h"

namespace karteo {

namespace {

const std::string kBuilderColour = "W+/B,GR+/N";

// Characters 30 and 31 are the up and down triangles of code page 437; they go into row and the
// row below it.
void draw_arrows(App& app, int row, int col) {
    native::mouseoff(app);
    app.console().say(row, col, std::string(1, static_cast<char>(30)));
    app.console().say(row + 1, col, std::string(1, static_cast<char>(31)));
    native::mouseon(app);
}

// One sub-picker of the builder: its window, arrows and list; the chosen
// item (1-based) or 0.
int run_picker(App& app, int which, int zz1, int ss1, const std::string& colour,
               const std::vector<std::string>& items, const std::vector<bool>& selectable) {
    auto& g = app.globals();
    auto& con = app.console();
    ColourGuard keep(app);
    con.set_color(colour);
    const PickerGeometry p = builder_picker(which, g._relok);
    const int top = zz1 + p.top, left = ss1 + p.left, bottom = zz1 + p.bottom, right = ss1 + p.right;
    std::string saved = fenster(app, top, left, bottom, right, kBuilderColour, g._rtyp[3], true);
    con.set_color(colour);
    // Only the arrow row moves to this picker. The column in _mpos[2] is the one h_wahl0 stored,
    // the builder's left edge.
    g._mpos[3] = zz1 + p.arrow_row;
    draw_arrows(app, g._mpos[3], g._mpos[2]);
    int choice = pick_list(app, zz1 + p.list_top, ss1 + p.list_left, zz1 + p.list_bottom,
                           ss1 + p.list_right, items, selectable);
    rest_scree(app, top, left, bottom, right, saved);
    return choice;
}

// Writes the text back into the dialog's input field, outside the builder's own window. A null
// colour keeps the one in force.
void redisplay(App& app, const BuilderVariant& v, const BuilderContext& ctx, int row,
               const std::string* colour) {
    auto& con = app.console();
    native::mouseoff(app);
    ColourGuard keep(app);
    if (colour) con.set_color(*colour);
    const int col = ctx.s1 + v.redisplay_offset + (v.add_zs1 ? ctx.zs1 : 0);
    con.say(row, col, builder_redisplay(ctx.text, builder_mode(v, ctx.restricted).visible));
    native::mouseon(app);
}

}  // namespace

int h_wahl0(App& app, int zz1, int ss1, const std::string& colour, const std::string& return_colour,
            const std::array<bool, builder_items>& selectable) {
    // The procedure names are part of the help keys of the builder's lists.
    xb::Proc proc(app.rt(), "H_WAHL0");
    auto& g = app.globals();
    auto& con = app.console();
    con.set_color(colour);
    // F1 shows the help of the current code; Esc and clicks reach the list.
    bind_f1(app);
    con.clear_key(xb::key::esc);
    unbind_mouse_key(app);
    con.set_cursor(false);
    const auto& texts = builder_main_items();
    std::vector<std::string> items(texts.begin(), texts.end());
    std::vector<bool> flags(selectable.begin(), selectable.end());
    native::mouseon(app);
    g._mpos[1] = zz1;
    g._mpos[2] = ss1;
    g._mpos[3] = zz1 + 3;
    draw_arrows(app, zz1 + 3, ss1);
    const PickerGeometry p = builder_picker(0);
    int choice = 0;
    for (;;) {
        choice = pick_list(app, zz1 + p.list_top, ss1 + p.list_left, zz1 + p.list_bottom,
                           ss1 + p.list_right, items, flags);
        // Choices count from 1 and flags from 0, so choice 2 is tested in flags[1]. Testing for 0
        // first keeps the index from running below the start.
        if (choice == 0 || flags[static_cast<std::size_t>(choice - 1)]) break;
    }
    // The return colour stays set, not the one found on entry; run_builder puts the caller's
    // colour back at its end.
    con.set_color(return_colour);
    return choice;
}

// Returns the whole row and not just the name, because run_builder cuts both the name and the
// length out of it. rows and selectable grow in step, so one index serves both.
std::string h_wahl1(App& app, int zz1, int ss1, const std::string& colour) {
    xb::Proc proc(app.rt(), "H_WAHL1");
    auto& area = workspace(app).current();
    const int width = app.globals()._relok ? 21 : 12;
    std::vector<std::string> rows;
    std::vector<bool> selectable;
    // Under a relation the combined field list, its names 21 wide.
    if (area.used())
        for (const RelField& r : field_list(app)) {
            rows.push_back(field_row({r.name, r.type, r.length, r.decimals, 0}, width));
            // Memo fields are listed but cannot be picked.
            selectable.push_back(r.type != 'M');
        }
    // Without a table in use there are no rows, and the picker returns before it opens a window.
    if (rows.empty()) return "";
    int choice = run_picker(app, 1, zz1, ss1, colour, rows, selectable);
    if (choice <= 0 || !selectable[static_cast<std::size_t>(choice - 1)]) return "";
    return rows[static_cast<std::size_t>(choice - 1)];
}

std::string h_wahl_list(App& app, int which, int zz1, int ss1, const std::string& colour) {
    xb::Proc proc(app.rt(), which == 2 ? "H_WAHL2" : which == 3 ? "H_WAHL3" : "H_WAHL4");
    const std::vector<std::string>& items =
        which == 2 ? builder_operators() : which == 3 ? builder_connectives() : builder_functions();
    int choice = run_picker(app, which, zz1, ss1, colour, items, {});
    return choice > 0 ? items[static_cast<std::size_t>(choice - 1)] : std::string();
}

// Takes ctx by value, so the caller's context keeps its old text and only the returned value
// carries the result. The variant name has to be one builder_variant knows, because its result is
// dereferenced at once.
xb::Value condition_from_builder(App& app, const char* variant, BuilderContext ctx) {
    run_builder(app, *builder_variant(variant), ctx);
    std::string t = ctx.text;
    // Pads and also cuts: at a length of 70, a text of 12 characters gets 58 blanks, and one of 80
    // loses its last 10.
    t.resize(static_cast<std::size_t>(condition_length), ' ');
    return xb::Value::chr(std::move(t));
}

void run_builder(App& app, const BuilderVariant& v, BuilderContext& ctx) {
    auto& g = app.globals();
    auto& con = app.console();
    // The cursor still stands in the input field here. Its row has to be taken before the menus
    // move the cursor, since redisplay writes the text there.
    const int row = con.row();
    const std::string colour = con.color();
    const int mpos1 = g._mpos[1], mpos2 = g._mpos[2];
    const auto selectable = builder_selectable(v, ctx.restricted);
    const BuilderMode& mode = builder_mode(v, ctx.restricted);
    // Must equal the width h_wahl1 builds its rows with, or the name and length would be cut at
    // the wrong columns.
    const int width = g._relok ? 21 : 12;
    bool confirm = false;

    const int bottom = ctx.zz1 + 6, right = ctx.ss1 + 16;
    std::string saved = fenster(app, ctx.zz1, ctx.ss1, bottom, right, kBuilderColour, g._rtyp[3], true);
    for (;;) {
        g._proz_ = builder_help_code(v, 0);
        const int item = h_wahl0(app, ctx.zz1, ctx.ss1, ctx.list_colour, "BG/N", selectable);
        if (item == 0) break;
        g._proz_ = builder_help_code(v, item);
        if (item == 1) {
            std::string picked = h_wahl1(app, ctx.zz1, ctx.ss1, ctx.list_colour);
            if (!picked.empty()) {
                ctx.text = builder_append(ctx.text, field_of_row(picked, width), mode.text_length);
                ctx.grouplen = length_of_row(picked, width);
                if (mode.close_after_field) {
                    // A variant that takes a single field closes here. Enter is queued for it only
                    // when the text is not blank.
                    confirm = mode.confirm_after_field && !xb::alltrim(ctx.text).empty();
                    break;
                }
            }
        } else if (item == 4) {
            std::string picked = h_wahl_list(app, 4, ctx.zz1, ctx.ss1, ctx.list_colour);
            if (!picked.empty()) {
                // The own-expression item adds no text; it just closes the builder so that the
                // user types on in the field. Other functions are appended first, and then the
                // builder closes too.
                if (picked != builder_own_expression())
                    ctx.text = builder_append(ctx.text, picked, mode.text_length);
                else if (v.own_expression_clears_keys)
                    con.clear_typeahead();
                break;
            }
        } else {
            // Items 2 and 3, the operators and connectives, keep the builder open for the next
            // part. An empty pick leaves the text alone.
            std::string picked = h_wahl_list(app, item, ctx.zz1, ctx.ss1, ctx.list_colour);
            if (!picked.empty()) ctx.text = builder_append(ctx.text, picked, mode.text_length);
        }
        redisplay(app, v, ctx, row, nullptr);
    }
    rest_scree(app, ctx.zz1, ctx.ss1, bottom, right, saved);
    if (v.final_colour) redisplay(app, v, ctx, row, &*v.final_colour);
    con.set_cursor(true);
    con.set_color(colour);
    // The queued keys are read by the input field after the return: either Enter to confirm it, or
    // as many steps to the right as the text asks for.
    if (confirm)
        con.push_key(xb::key::enter);
    else if (mode.queue_cursor)
        for (int i = builder_cursor_keys(ctx.text); i > 0; --i) con.push_key(xb::key::right);
    // h_wahl0 overwrote both with the builder's corner; the dialog needs its own back.
    g._mpos[1] = mpos1;
    g._mpos[2] = mpos2;
    // h_wahl0 took the mouse key's binding away, so it is set again for the dialog.
    bind_mouse_key(app, MouseHandler::Proz);
    native::mouseon(app);
}

BuilderContext builder_context(const xb::Value& text, int zz1, int ss1, const std::string& list_colour, int s1) {
    BuilderContext ctx;
    ctx.text = text_of(text);
    ctx.zz1 = zz1;
    ctx.ss1 = ss1;
    ctx.list_colour = list_colour;
    ctx.s1 = s1;
    return ctx;
}

std::string text_of(const xb::Value& v) { return v.is_text() ? v.text() : std::string(); }

}  // namespace karteo
