/*
 * Holds the texts, variant rows, window positions and text rules an expression builder works from,
 * without touching the screen. builder_variant() finds a row by name, builder_mode() picks its
 * normal or restricted half, and builder_selectable() turns that into flags for the main items.
 * builder_append() adds a token to the text, from which builder_redisplay() and
 * builder_cursor_keys() derive what to draw and how far to move the cursor.
 */
#include "query/builder_rules.h"

#include "runtime/value/text.h"

namespace karteo {

// The order is shared: index i is switched by off[i] of a BuilderMode, and its list is number i +
// 1 in builder_picker().
const std::array<std::string, builder_items>& builder_main_items() {
    static const std::array<std::string, builder_items> items{" Feldname   ", " Operand    ",
                                                              " Verbindung ", " Ausdruck   "};
    return items;
}

const std::vector<std::string>& builder_operators() {
    static const std::vector<std::string> ops{" =  ", " <> ", " >  ", " <  ", " >= ",
                                              " <= ", " $  ", " *  ", " /  "};
    return ops;
}

const std::vector<std::string>& builder_connectives() {
    static const std::vector<std::string> c{" .AND.      ", " .OR.       ", " .NOT.      ",
                                            " .AND..NOT. ", " .OR..NOT.  "};
    return c;
}

const std::vector<std::string>& builder_functions() {
    static const std::vector<std::string> f{
        " eigner Ausdruck ", " SUBSTR( , , )   ", " ALLTRIM( )      ", " AT( , )         ",
        " UPPER( )        ", " LOWER( )        ", " DTOC( )         ", " CTOD( )         ",
        " STR( )          ", " VAL( )          ", " EMPTY( )        ", " LEN( )          ",
        " RECNO()         ", " MONTH( )        ", " YEAR()          "};
    return f;
}

// Relies on this entry staying first in builder_functions().
const std::string& builder_own_expression() { return builder_functions().front(); }

namespace {

// The variant table. Later dialogs add their rows here.
const std::vector<BuilderVariant>& variants() {
    // Modes: length, visible, items off, close after a field pick, Enter
    // after it, cursor keys.
    const BuilderMode plain{70, 45, {false, false, false, false}, false, false, true};
    const BuilderMode no_connective{70, 45, {false, false, true, false}, false, false, true};
    // Only the field list stays open, and the text shrinks from 70 to 12 characters.
    const BuilderMode field_name{12, 12, {false, true, true, true}, true, true, false};
    // name, help, redisplay offset, + _ZS1, final colour, own expression
    // empties the type-ahead, normal mode, restricted mode
    static const std::vector<BuilderVariant> table{
        {"FILTERHELP", "Pf1", 19, true, std::string("RB/N"), false, plain, no_connective},
        {"SUCHHELP", "Pss1", 17, false, std::nullopt, false, plain, plain},
        {"DELETEHELP", "Pd1", 19, false, std::string("BG/N"), false, plain, plain},
        {"ERSETZHELP", "Pe1", 24, false, std::nullopt, true, plain, field_name},
    };
    return table;
}

}  // namespace

// The name must match exactly, case included. The pointer stays valid because the table is a
// static that is never changed.
const BuilderVariant* builder_variant(const std::string& name) {
    for (const auto& v : variants())
        if (v.name == name) return &v;
    return nullptr;
}

const BuilderMode& builder_mode(const BuilderVariant& v, bool restricted) {
    return restricted ? v.restricted : v.normal;
}

// Turns the off flags round: FILTERHELP under restriction gives true, true, false, true.
std::array<bool, builder_items> builder_selectable(const BuilderVariant& v, bool restricted) {
    std::array<bool, builder_items> on{};
    const BuilderMode& m = builder_mode(v, restricted);
    for (std::size_t i = 0; i < on.size(); ++i) on[i] = !m.off[i];
    return on;
}

std::string builder_help_code(const BuilderVariant& v, int item) {
    return item <= 0 ? v.help : v.help + "_" + std::to_string(item);
}

// Appending " =  " to "NAME" at length 10 gives "NAME =" and four blanks. What runs past the
// length is cut without notice, and a length of zero or less gives an empty text.
std::string builder_append(const std::string& old_text, const std::string& inserted, int length) {
    const auto len = static_cast<std::size_t>(length > 0 ? length : 0);
    // The blank goes in only between two tokens: put before the cut, it
    // would cost the first token of an empty text its last character.
    const std::string old = xb::alltrim(old_text);
    std::string s = old.empty() ? xb::ltrim(inserted) : old + " " + xb::ltrim(inserted);
    s.resize(len, ' ');
    return s;
}

int builder_cursor_keys(const std::string& text) {
    const std::size_t n = xb::alltrim(text).size();
    return n > 0 && n < 40 ? static_cast<int>(n) : 0;
}

// Padding wipes the remains of a longer text from the field. visible must not be negative, as the
// cast would make it a huge length.
std::string builder_redisplay(const std::string& text, int visible) {
    std::string s = text.substr(0, static_cast<std::size_t>(visible));
    s.resize(static_cast<std::size_t>(visible), ' ');
    return s;
}

// List columns fit the entries: functions take 17 characters, columns 13 to 29. Rows 6 to 11 hold
// six of the 15 functions, so that list has to scroll. A number outside 1 to 4 gets the main
// menu's geometry.
PickerGeometry builder_picker(int which, bool relation) {
    switch (which) {
        case 1:
            return relation ? PickerGeometry{3, 11, 9, 52, 6, 4, 13, 7, 49}
                            : PickerGeometry{3, 11, 9, 43, 6, 4, 13, 7, 40};
        case 2: return {1, 11, 10, 19, 7, 2, 13, 8, 16};
        case 3: return {3, 11, 10, 27, 7, 4, 13, 8, 24};
        case 4: return {5, 11, 13, 32, 10, 6, 13, 11, 29};
        default: return {0, 0, 6, 16, 3, 1, 2, 4, 13};
    }
}

}  // namespace karteo
