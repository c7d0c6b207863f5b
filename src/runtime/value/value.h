// Value: the one data type of the xBase runtime.
//
// A Value is C (text of CP437 bytes), N (number), D (date), L (logical),
// M (memo text, a C value read from a memo field) or NIL. Numbers are doubles
// that carry the display length and decimals they came with (a field's own,
// a literal's as written), because STR() and the browse grid show a number
// the way its source defines it. Dates are julian day numbers; 0 is the empty
// date. Values are small and copied freely.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/value/settings.h"

namespace xb {

struct Settings;

enum class Type : char { C = 'C', N = 'N', D = 'D', L = 'L', M = 'M', Nil = 'U' };

class Value {
public:
    Value() = default;  // NIL

    static Value chr(std::string text);
    static Value memo(std::string text);
    // len/dec < 0: derive them from the number (integers: 10 places, as a
    // computed number has; fractions: 2 places, the SET DECIMALS default;
    // a number with more than 10 integer digits gets as many as it needs).
    static Value number(double v, int len = -1, int dec = -1);
    static Value date(long julian);  // 0 = empty date
    static Value logical(bool b);

    Type type() const { return type_; }
    bool is_nil() const { return type_ == Type::Nil; }
    bool is_text() const { return type_ == Type::C || type_ == Type::M; }

    // Accessors assume the matching type (checked by the caller).
    const std::string& text() const { return text_; }
    std::string& text() { return text_; }
    double number_value() const { return num_; }
    int length() const { return len_; }    // display length of a number
    int decimals() const { return dec_; }  // decimals of a number
    long julian() const { return static_cast<long>(num_); }
    bool logical_value() const { return num_ != 0; }

    // The type letter TYPE() and VALTYPE() report ("C", "N", ..., "U").
    char type_letter() const { return static_cast<char>(type_); }

private:
    Type type_ = Type::Nil;
    std::string text_;
    double num_ = 0;
    int len_ = 0;
    int dec_ = 0;
};

// ---- dates ---------------------------------------------------------------

// Julian day number of a calendar date, 0 when the date does not exist.
long julian_from_ymd(int year, int month, int day);
// Calendar date of a julian day number (> 0).
void ymd_from_julian(long julian, int& year, int& month, int& day);
// "YYYYMMDD" as stored in tables and DTOS(); 8 blanks for the empty date.
std::string date_to_dtos(long julian);
// Reads "YYYYMMDD"; blanks, zeros or an impossible date give 0.
long date_from_dtos(std::string_view text);

// ---- numbers -------------------------------------------------------------

// The number as a field of width len with dec decimals shows it: rounded half
// away from zero, right-aligned; len asterisks when it does not fit.
std::string format_number(double v, int len, int dec);
// Rounds half away from zero to dec decimals (robust against binary noise).
double round_half_away(double v, int dec);
// The same rounding as a signed whole number of units of the dec-th decimal
// (round_half_away(v, dec) * 10^dec, without the division's binary noise).
double round_half_away_units(double v, int dec);

// ---- text forms ----------------------------------------------------------

// Order of day, month and year ('d', 'm', 'y') and the separator of a SET
// DATE format.
struct DateLayout {
    char order[3];
    char separator;
};
DateLayout date_layout(DateFormat format);

// DTOC: the date in the SET DATE / SET CENTURY form ("24.12.2026" for
// GERMAN with CENTURY ON); the empty date shows blanks where the digits go
// ("  .  .    ").
std::string dtoc(long julian, const Settings& settings);
// DTOC of a date stored as "YYYYMMDD" (a date field's bytes), appended to
// out: the text of dtoc(date_from_dtos(dtos)) without the day count.
void append_dtoc_of_dtos(std::string& out, std::string_view dtos, const Settings& settings);
// The same written at out (at most 10 characters); returns the end.
char* put_dtoc_of_dtos(char* out, std::string_view dtos, const Settings& settings);
// Where DTOC's text takes its characters from a date's 8 DTOS digits:
// position i shows digit from[i], or the separator where from[i] is -1.
struct DtocMap {
    int width = 0;
    char separator = '.';
    signed char from[10] = {};
};
DtocMap dtoc_map(const Settings& settings);
// The 8 bytes at dtos are the digits of a real day (years 1 to 9999).
bool dtos_is_date(const char* dtos);
// CTOD: reads day, month and year in the order SET DATE gives, separated by
// any non-digit; years of one or two digits fall into SET EPOCH's century
// window (1900..1999 by default). Blank text, or a date that does not exist,
// gives the empty date 0.
long ctod(std::string_view text, const Settings& settings);

// STR(n) without length: the number's own display length and decimals.
std::string str_default(const Value& v);
// The text a value shows as in the browse grid and with `?`: C and M as
// they are, N as STR without length, D as DTOC, L ".T." or ".F.", NIL "NIL".
std::string display_text(const Value& v, const Settings& settings);

// Reads a number as VAL() does: leading blanks, an optional sign, digits,
// a point and digits; reading stops at the first other character (nothing
// readable gives 0). decimals, when given, receives the digits after the
// point.
double parse_number(std::string_view text, int* decimals = nullptr);

// ---- field bytes ---------------------------------------------------------

// Number of a numeric field's bytes (right-aligned digits, blanks = 0).
double number_from_field(const char* bytes, int len);
// A numeric field's digits as an integer scaled by 10^decimals: "  123.45"
// in N(8,2) is 12345. False when the bytes are not a plain number (then
// the caller reads them the general way).
bool scaled_field_number(const char* bytes, int len, int decimals, long long& out);
// number_from_field() of a field with that many decimals, the very same
// double, read quicker where the digits stand as writers put them.
double number_from_field(const char* bytes, int len, int decimals);
// Logical field byte: T t Y y are true, anything else (blank, F, ?) false.
inline bool logical_from_field(char byte) {
    return byte == 'T' || byte == 't' || byte == 'Y' || byte == 'y';
}
// Value of a C, N, D or L field from its bytes (type M needs the memo file
// and gives NIL here).
Value value_from_field(char type, const char* bytes, int len, int dec);

}  // namespace xb
