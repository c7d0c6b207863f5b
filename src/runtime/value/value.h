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

namespace xb {

enum class Type : char { C = 'C', N = 'N', D = 'D', L = 'L', M = 'M', Nil = 'U' };

class Value {
public:
    Value() = default;  // NIL

    static Value chr(std::string text);
    static Value memo(std::string text);
    // len/dec < 0: derive them from the number (integers: 10 places, as a
    // computed number has; fractions: SET DECIMALS places).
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

}  // namespace xb
