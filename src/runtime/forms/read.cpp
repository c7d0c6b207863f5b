/*
 * Collects entry fields and runs the READ over them. Each visit to a field loads its variable into
 * a GetBuffer, feeds it keys until one leaves the field, writes the value back, asks the field's
 * VALID and then picks the next field. Key handlers and VALIDs run in the middle of this and may
 * change variables, start another READ or request the end of this one, so the loop looks at the
 * shared ReadState and rereads the variable after each of them.
 */
#include "runtime/forms/read.h"

#include <cctype>

#include "runtime/forms/get_buffer.h"
#include "runtime/forms/picture.h"

namespace xb {

namespace {

std::string upper_name(std::string_view name) {
    std::string s(name);
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool same_value(const Value& a, const Value& b) {
    // A variable that changed its type counts as changed, even if both values would look alike.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::C:
        case Type::M: return a.text() == b.text();
        case Type::N: return a.number_value() == b.number_value();
        case Type::D: return a.julian() == b.julian();
        case Type::L: return a.logical_value() == b.logical_value();
        case Type::Nil: return true;
    }
    return false;
}

// Restores the outer READ's state when a (nested) READ ends.
struct ReadScope {
    ReadState& st;
    ReadState saved;
    // The copy is made before depth and clear_requested change, so it holds the outer state.
    explicit ReadScope(ReadState& s) : st(s), saved(s) {
        ++st.depth;
        st.clear_requested = false;
    }
    ~ReadScope() {
        // The update flag is the one field that survives the restore: updated() is asked after the
        // READ has ended.
        bool updated = st.updated;
        st = saved;
        st.updated = updated;
    }
};

enum class Move { Stay, Next, Prev, First, End, Escape, Cleared };

}  // namespace

Get bind(int row, int col, Value& var, std::string_view name, std::string_view picture, Valid valid) {
    Get g;
    g.row = row;
    g.col = col;
    g.name = upper_name(name);
    // Both functions keep a reference to the caller's variable, so it must outlive the Get.
    g.read = [&var] { return var; };
    g.write = [&var](const Value& v) { var = v; };
    g.picture = std::string(picture);
    g.valid = std::move(valid);
    return g;
}

void GetList::draw(const Get& g, const std::string& text, bool active) {
    Console& con = rt_.console();
    con.say(g.row, g.col, text, active ? ColorSlot::Enhanced : ColorSlot::Unselected);
}

Get& GetList::add(Get g) {
    g.name = upper_name(g.name);
    gets_.push_back(std::move(g));
    // The reference returned to the caller holds until another add(), which may move the elements
    // of the vector.
    Get& added = gets_.back();
    GetBuffer shown(added.read(), added.picture, rt_.settings());
    draw(added, shown.visible(), false);
    return added;
}

Get& GetList::get(int row, int col, Value& var, std::string_view name, std::string_view picture,
                  Valid valid) {
    return add(bind(row, col, var, name, picture, std::move(valid)));
}

Get& GetList::say_get(int row, int col, std::string_view label, Value& var, std::string_view name,
                      std::string_view picture, Valid valid) {
    rt_.console().say(row, col, label, ColorSlot::Standard);
    // One blank column separates label and field: "Name:" at column 10 puts the field at 16.
    int field_col = col + static_cast<int>(label.size()) + 1;
    return add(bind(row, field_col, var, name, picture, std::move(valid)));
}

int GetList::read() {
    // The list is taken over and emptied first, so a nested READ on this GetList sees only the
    // fields added for it.
    std::vector<Get> gets = std::move(gets_);
    gets_.clear();
    Console& con = rt_.console();
    ReadState& st = rt_.read_state();
    ReadScope scope(st);
    bool any_update = false;
    // Set before the early return, so that a READ without fields reports no update.
    st.updated = false;
    if (gets.empty()) return con.last_key();

    auto redraw_all = [&](int active, const GetBuffer& buf) {
        for (int k = 0; k < static_cast<int>(gets.size()); ++k) {
            if (k == active) {
                draw(gets[k], buf.visible(), true);
            } else {
                // The other fields are read afresh, because a VALID or a handler may have changed
                // their variables; the active one shows what is being typed.
                GetBuffer shown(gets[k].read(), gets[k].picture, rt_.settings());
                draw(gets[k], shown.visible(), false);
            }
        }
    };
    auto bell = [&] {
        if (rt_.settings().bell) con.backend().bell();
    };

    const int n = static_cast<int>(gets.size());
    int i = 0;
    bool done = false;
    while (!done) {
        Get& g = gets[i];
        const Value original = g.read();
        GetBuffer buf(original, g.picture, rt_.settings());
        // What the variable is known to hold. A different value after a handler or VALID means
        // that code changed it.
        Value assigned = original;
        const bool updated_before_field = any_update;
        bool written = false;  // the variable was assigned in this visit (Esc undoes it)
        bool handler_ran = false;
        st.var = g.name;
        redraw_all(i, buf);

        WaitContext ctx;
        ctx.proc = rt_.proc_name(0);
        ctx.line = rt_.proc_line(0);
        ctx.var = g.name;
        // The handler works with the variable, so the typed text has to be in it before the
        // handler starts.
        ctx.before_handler = [&] {
            assigned = buf.value();
            g.write(assigned);
            written = true;
            // The text is assigned now, so it counts as an update: a
            // handler that ends the READ with CLEAR GETS (a cell edit left
            // with Down) must still report UPDATED().
            if (buf.changed()) {
                any_update = true;
                st.updated = true;
            }
            con.set_pos(g.row, g.col);
        };
        ctx.after_handler = [&] {
            handler_ran = true;
            return true;
        };

        Move move = Move::Stay;
        while (move == Move::Stay) {
            draw(g, buf.visible(), true);
            con.set_pos(g.row, g.col + buf.cursor_offset());
            handler_ran = false;
            int k = con.wait_key(ctx);
            if (handler_ran) {
                // Looked at first: after CLEAR GETS the field is left without rereading it or
                // asking its VALID.
                if (st.clear_requested) {
                    move = Move::Cleared;
                    break;
                }
                Value now = g.read();
                // Reloading only on a real change keeps the text being typed, which may not yet be
                // a complete value.
                if (!same_value(now, assigned)) {
                    buf.reload(now);
                    assigned = now;
                }
                redraw_all(i, buf);
                continue;
            }
            switch (buf.key(k)) {
                case GetBuffer::Result::Handled: continue;
                case GetBuffer::Result::Refused: bell(); continue;
                case GetBuffer::Result::TypedOut:
                    // With confirm set, a filled field waits for a key that leaves it.
                    if (!rt_.settings().confirm) move = Move::Next;
                    break;
                case GetBuffer::Result::NotMine:
                    switch (k) {
                        case key::enter:
                        case key::down: move = Move::Next; break;
                        case key::up: move = Move::Prev; break;
                        case key::ctrl_home: move = Move::First; break;
                        case key::pgup:
                        case key::pgdn:
                        case key::ctrl_w: move = Move::End; break;
                        case key::esc: move = Move::Escape; break;
                        default: break;
                    }
                    break;
            }
            // For Escape this ends the inner loop through its condition, so neither the date check
            // nor VALID can hold the user back.
            if (move == Move::Stay || move == Move::Escape) continue;
            // Leaving: an impossible date keeps the field with its text.
            if (!buf.valid()) {
                bell();
                move = Move::Stay;
                continue;
            }
            Value v = buf.value();
            // Assigned before VALID is called, so that VALID can test the variable.
            g.write(v);
            written = true;  // Esc after a refused VALID undoes this too
            assigned = v;
            // Set but not cleared here: an earlier field's update still counts when this one is
            // left unchanged.
            if (buf.changed()) any_update = true;
            st.updated = any_update;
            if (g.valid) {
                con.set_pos(g.row, g.col);
                st.var = g.name;
                bool ok = g.valid();
                // A clear request outweighs the answer of VALID, even a refusal.
                if (st.clear_requested) {
                    move = Move::Cleared;
                    break;
                }
                if (!ok) {
                    // Refused: the field stays; a VALID may have changed
                    // the variable, which the field then shows.
                    Value now = g.read();
                    if (!same_value(now, assigned)) {
                        buf.reload(now);
                        assigned = now;
                    }
                    redraw_all(i, buf);
                    move = Move::Stay;
                }
            }
        }

        switch (move) {
            case Move::Escape:
                // True after a handler or a refused VALID in this visit. Values from earlier
                // visits stay, since original was read when this visit began.
                if (written) {
                    // The variable is back as it was: this field updated nothing.
                    g.write(original);
                    any_update = updated_before_field;
                }
                done = true;
                break;
            case Move::Cleared:
            case Move::End: done = true; break;
            // Moving past the last field, or up from the first, ends the READ.
            case Move::Next:
                if (i + 1 >= n) done = true;
                else ++i;
                break;
            case Move::Prev:
                if (i == 0) done = true;
                else --i;
                break;
            case Move::First: i = 0; break;
            case Move::Stay: break;
        }
    }
    // A nested READ leaves its own result in st.updated, so this READ's result is written last.
    st.updated = any_update;
    for (const Get& g : gets) {
        GetBuffer shown(g.read(), g.picture, rt_.settings());
        draw(g, shown.visible(), false);
    }
    return con.last_key();
}

// Only leaves a request; the READ acts on it once the handler or VALID has returned. A nested READ
// has its own flag, and the outer one comes back when it ends.
void clear_gets(Runtime& rt) { rt.read_state().clear_requested = true; }

std::string readvar(Runtime& rt) { return rt.read_state().var; }

bool updated(Runtime& rt) { return rt.read_state().updated; }

void say(Runtime& rt, int row, int col, const Value& value, std::string_view picture) {
    std::string text = transform(value, picture, rt.settings());
    if (rt.printer().device_is_printer()) rt.printer().say(row, col, text);
    else rt.console().say(row, col, text);
}

}  // namespace xb
