#include "runtime/db/field_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/db/dbf_table.h"
#include "runtime/value/calendar.h"

namespace xb {

Error field_codec::type_mismatch(const FieldInfo& f, const Value& v) {
    Error e(ErrorClass::Expression, "type mismatch");
    e.operation = "REPLACE " + f.name;
    e.operands.push_back(v);
    return e;
}

namespace {

using field_codec::blank_run;
using field_codec::type_mismatch;

// "00" to "99".
constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of x ending before end (at least one); returns the
// first one written.
[[gnu::always_inline]] inline char* put_digits(std::uint32_t x, char* end) {
    while (x >= 100) {
        const std::uint32_t r = x % 100;
        x /= 100;
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * r, 2);
    }
    if (x >= 10) {
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * x, 2);
    } else {
        *--end = static_cast<char>('0' + x);
    }
    return end;
}

// Writes the last dec digits of n as decimals behind a point, ending before
// end, and leaves the whole part in n; returns the first byte written.
template <class Units>
[[gnu::always_inline]] inline char* put_decimals(Units& n, int dec, char* end) {
    int k = dec;
    for (; k >= 2; k -= 2) {
        const auto r = static_cast<unsigned>(n % 100);
        n /= 100;
        end -= 2;
        std::memcpy(end, kTwoDigits + 2 * r, 2);
    }
    if (k) {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (dec) *--end = '.';
    return end;
}

// Powers of ten up to 10^19.
constexpr std::uint64_t kPow10u[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// Number of decimal digits of x (1 for 0).
inline int digit_count(std::uint64_t x) {
    x |= 1;  // same digit count, and clz needs a non-zero operand
    const int t = ((64 - __builtin_clzll(x)) * 1233) >> 12;  // about log10(2^bits)
    return t + 1 - static_cast<int>(x < kPow10u[t]);
}

// fast_number for n of 2^32 units of the last decimal or more: rounded
// from its exact fraction, digits in 64 bits.
[[gnu::noinline]] bool fast_number_wide(bool negative, double scaled, int len, int dec, char* out) {
    if (!(scaled < 9e18)) return false;  // would not fit the integer
    std::uint64_t n = static_cast<std::uint64_t>(scaled);
    const double frac = scaled - static_cast<double>(n);
    if (std::fabs(frac - 0.5) < 0.000001) return false;
    n += frac >= 0.5 ? 1 : 0;
    // Digits before the point (at least one), the point and decimals, the sign.
    const int digits = std::max(digit_count(n), dec + 1);
    if (digits + (dec ? 1 : 0) + (negative ? 1 : 0) > len) return false;
    char* o = put_decimals(n, dec, out + len);
    if (n <= UINT32_MAX) {
        o = put_digits(static_cast<std::uint32_t>(n), o);
    } else {  // below 10^15 + 1: the upper part fits 32 bits
        char* stop = o - 8;
        o = put_digits(static_cast<std::uint32_t>(n % 100000000u), o);
        while (o > stop) *--o = '0';
        o = put_digits(static_cast<std::uint32_t>(n / 100000000u), o);
    }
    if (negative) *--o = '-';
    blank_run(out, static_cast<std::size_t>(o - out));
    return true;
}

// Writes |v| rounded to dec places into out (right-aligned in len) when the
// rounding is unambiguous and the digits fit; false sends the caller to
// format_number, which settles halves and overflow. Nothing is written
// when it returns false. The digits go straight into out, right to left,
// once the width is known to fit. The work is laid out for short
// dependency chains: the rounding, the width test and the blanks do not
// wait for each other.
[[gnu::always_inline]] inline bool fast_number(double v, int len, int dec, char* out) {
    static const double pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (static_cast<unsigned>(dec) > 9) return false;
    const bool negative = v < 0;
    const double a = std::fabs(v);
    if (!(a < 1e15)) return false;  // also NaN
    const double scaled = a * pow10[dec];
    if (!(scaled < 4294967295.0)) return fast_number_wide(negative, scaled, len, dec, out);
    // The exact fraction only decides whether the rounding is ambiguous
    // (one comparison: the side of the half is random). Below 2^32 the
    // rounded sum scaled + 0.5 errs by less than 2^-21, so outside that
    // window it truncates to the correctly rounded units.
    const double frac = scaled - static_cast<double>(static_cast<std::uint32_t>(scaled));
    if (std::fabs(frac - 0.5) < 0.000001) return false;
    std::uint32_t n = static_cast<std::uint32_t>(scaled + 0.5);
    if (n == 0 && negative) return false;  // "-0.00" or "0.00": format_number decides
    // Room for the digits before the point: at least one, and n below
    // 10^(that room + dec).
    const int room = len - (dec ? dec + 1 : 0) - (negative ? 1 : 0);
    if (room < 1 || n >= kPow10u[std::min(room + dec, 19)]) return false;
    blank_run(out, static_cast<std::size_t>(len));
    char* o = put_decimals(n, dec, out + len);
    o = put_digits(n, o);
    if (negative) o[-1] = '-';
    return true;
}

// The rare paths, kept out of line so that the common encodings stay small.
[[noreturn, gnu::noinline, gnu::cold]] void throw_type_mismatch(const FieldInfo& f, const Value& v) {
    throw type_mismatch(f, v);
}

[[gnu::noinline]] void encode_number_formatted(const FieldInfo& f, const Value& v, char* out) {
    std::string s = format_number(v.number_value(), f.length, f.decimals);
    if (s.find('*') != std::string::npos || static_cast<int>(s.size()) != f.length) {
        Error e = db_error("data width error", f.name);
        e.operands.push_back(v);
        throw e;
    }
    std::memcpy(out, s.data(), s.size());
}

[[gnu::noinline]] void encode_odd_date(long julian, char* out) {
    std::memset(out, ' ', 8);
    if (julian > 0) {
        std::string s = date_to_dtos(julian);
        std::memcpy(out, s.data(), std::min<std::size_t>(8, s.size()));
    }
}

inline void two_digits(int n, char* out) { std::memcpy(out, kTwoDigits + 2 * n, 2); }

inline void put_yyyymmdd(int y, int m, int d, char* out) {
    two_digits(y / 100, out);
    two_digits(y % 100, out + 2);
    two_digits(m, out + 4);
    two_digits(d, out + 6);
}

// Dates the inline conversion does not cover, and those without a calendar
// date of four digits.
[[gnu::noinline]] void encode_date_general(long j, char* out) {
    int y = 0, m = 0, d = 0;
    if (j > 0) ymd_from_julian(j, y, m, d);
    if (j <= 0 || y < 0 || y > 9999) {
        encode_odd_date(j, out);
        return;
    }
    put_yyyymmdd(y, m, d, out);
}

inline void encode_date(long j, char* out) {
    int y, m, d;
    if (ymd_from_julian_fast(j, y, m, d) && y >= 0 && y <= 9999) {
        put_yyyymmdd(y, m, d, out);
        return;
    }
    encode_date_general(j, out);
}

// Whether encode_field_into accepts a value of this type for the field.
inline bool type_fits(const FieldInfo& f, const Value& v) {
    switch (f.type) {
        case 'C': return v.is_text();
        case 'N': return v.type() == Type::N;
        case 'D': return v.type() == Type::D;
        case 'L': return v.type() == Type::L;
        default: return false;
    }
}

// encode_field_into for a value whose type fits; may still raise "data
// width error", before it writes anything.
inline void encode_fitting(const FieldInfo& f, const Value& v, char* out) {
    switch (f.type) {
        case 'C': field_codec::encode_text(v.text(), static_cast<std::size_t>(f.length), out); return;
        case 'N':
            if (!fast_number(v.number_value(), f.length, f.decimals, out)) encode_number_formatted(f, v, out);
            return;
        case 'D': encode_date(v.julian(), out); return;
        default:  // 'L'
            out[0] = v.logical_value() ? 'T' : 'F';
            return;
    }
}

}  // namespace

void encode_field_into(const FieldInfo& f, const Value& v, char* out) {
    if (!type_fits(f, v)) throw_type_mismatch(f, v);
    encode_fitting(f, v, out);
}

std::string encode_field(const FieldInfo& f, const Value& v) {
    std::string s(static_cast<std::size_t>(f.type == 'M' ? 10 : f.length), ' ');
    encode_field_into(f, v, s.data());
    return s;
}

// The encoders put() hands over to last, out of line, so that put() itself
// needs no saved registers.
void field_codec::put_number(const Value& v, int length, int decimals, const FieldInfo& f, char* out) {
    if (!fast_number(v.number_value(), length, decimals, out)) encode_number_formatted(f, v, out);
}

void field_codec::put_date(long julian, char* out) { encode_date(julian, out); }

namespace {

// The double strtod reads from t when t is [+-]digits[.digits] (a digit on
// at least one side of the point) with at most 15 digits: the digits as an
// integer below 2^53 divided by an exact power of ten, one correctly
// rounded division, as strtod rounds. False for any other text.
inline bool plain_decimal(std::string_view t, double& out) {
    static const double pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool negative = t[0] == '-';
    if (negative || t[0] == '+') ++i;
    std::uint64_t m = 0;
    int digits = 0, frac = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            m = m * 10 + static_cast<unsigned>(c - '0');
            ++digits;
            frac += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15) return false;
    const double v = static_cast<double>(m) / pow10[frac];
    out = negative ? -v : v;
    return true;
}

// True when the column is already the bytes fast_number writes for its
// value: as wide as the field, right-aligned, an optional minus, one digit
// or more before the point with no leading zero (a lone 0 excepted),
// exactly the field's decimals (at most 9, as fast_number takes them), at
// most 15 digits, and not a negative zero. fast_number would round it to
// these very digits: with 15 digits the value times 10^decimals, in
// doubles, lies within 0.25 of the digits' integer.
inline bool stored_form(std::string_view part, int length, int decimals) {
    if (part.size() != static_cast<std::size_t>(length) || decimals > 9) return false;
    std::size_t i = 0;
    const std::size_t n = part.size();
    while (i < n && part[i] == ' ') ++i;
    const bool negative = i < n && part[i] == '-';
    if (negative) ++i;
    const std::size_t first = i;
    bool nonzero = false;
    while (i < n && part[i] >= '0' && part[i] <= '9') nonzero |= part[i++] != '0';
    const std::size_t whole = i - first;
    if (whole == 0 || (whole > 1 && part[first] == '0')) return false;
    if (decimals > 0) {
        if (i >= n || part[i] != '.') return false;
        ++i;
        if (n - i != static_cast<std::size_t>(decimals)) return false;
        for (; i < n; ++i) {
            if (part[i] < '0' || part[i] > '9') return false;
            nonzero |= part[i] != '0';
        }
    }
    return i == n && whole + static_cast<std::size_t>(decimals) <= 15 && (nonzero || !negative);
}

}  // namespace

bool field_codec::sdf_number(std::string_view part, std::string_view t, int length, int decimals, char* out) {
    if (stored_form(part, length, decimals)) {
        std::memcpy(out, part.data(), part.size());
        return true;
    }
    double v;
    return plain_decimal(t, v) && fast_number(v, length, decimals, out);
}

void field_codec::sdf_date(std::string_view t, char* out) {
    // date_from_dtos accepts the first eight characters only as a valid
    // date of the years 1 to 9999, which put() writes back as those digits.
    if (date_from_dtos(t) > 0)
        std::memcpy(out, t.data(), 8);
    else
        blank_run(out, 8);
}

}  // namespace xb
