// Pictures: the formatting language shared by @ ... SAY, TRANSFORM() and GET.
//
// A picture is an optional function part ("@" followed by letters, ended by
// a blank) and an optional template. Functions: ! (upper case), K (the
// first key typed clears a GET unless it is a cursor key), S<n> (a GET shows
// n columns and scrolls over its value), B (numbers left-aligned), D (date
// in the SET DATE form). Several functions combine: "@K@S25", "@KS15".
// Template characters: 9 # (digits; numbers also take a sign), ! (any
// character, forced to upper case), X (any), A (letters), N (letters and
// digits), L (logical T/F), Y (logical Y/N), . (decimal point of a number),
// , (thousands separator of a number). Every other template character is a
// literal that is shown and skipped while typing.
//
// Everything here is a pure function of its arguments and the Settings it
// is given; nothing touches the console.
#pragma once

#include "runtime/value/cp437.h"

#include <string>
#include <string_view>

#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace xb {

struct Picture {
    bool upper = false;       // @!
    bool clear_first = false; // @K
    int scroll = 0;           // @S<n>: visible columns, 0 = the whole value
    bool left_align = false;  // @B
    bool date = false;        // @D
    std::string tmpl;         // the template, "" when none

    static Picture parse(std::string_view text);
};

// TRANSFORM(value, picture) and the text @ ... SAY ... PICTURE shows.
std::string transform(const Value& value, const Picture& picture, const Settings& settings);
std::string transform(const Value& value, std::string_view picture, const Settings& settings);

// GET_PIC for a field: "@KS" + min(length, 78) for character fields; for a
// numeric field nines shaped like the value's STR form with the field's
// length and decimals; "" for other types.
std::string get_pic(char field_type, int length, int decimals, const Value& value);

// ---- helpers shared by the form widgets ----------------------------------

// The date's shape as a template: "99.99.9999" for German with century.
std::string date_template(const Settings& settings);
// CTOD under the settings. Blank digits give the empty date (valid); an
// impossible date sets valid to false and gives 0.
long date_from_text(std::string_view text, const Settings& settings, bool& valid);

// Letters a picture's A and ! positions take: ASCII, the accented CP437
// letters of 0x80-0xA5 and ß.
bool picture_letter(unsigned char c);

}  // namespace xb
