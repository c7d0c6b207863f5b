// Field encoders: the bytes a value takes in a field of a table (REPLACE's
// conversions). The inline text encoder serves WorkArea::put()'s fast path.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/db/workspace.h"

namespace xb {

// Bytes of a non-memo field for a value, with REPLACE's conversions:
// "type mismatch", "data width error".
std::string encode_field(const FieldInfo& f, const Value& v);
// The same into out (f.length bytes); out may be overwritten when it throws.
void encode_field_into(const FieldInfo& f, const Value& v, char* out);

namespace field_codec {

// REPLACE's "type mismatch" for a value of the wrong type.
Error type_mismatch(const FieldInfo& f, const Value& v);

// Stores of blanks and copies of short runs (field widths) as a few
// overlapping word moves: cheaper than library calls for sizes this small.
// The empty asm keeps the compiler from turning the loops back into such
// calls.
constexpr char kBlanks16[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

[[gnu::always_inline]] inline void blank_run(char* p, std::size_t n) {
    if (n >= 16) {
        for (; n > 16; n -= 16, p += 16) {
            std::memcpy(p, kBlanks16, 16);
            asm("" : "+r"(p));
        }
        std::memcpy(p + n - 16, kBlanks16, 16);
    } else if (n >= 8) {
        std::memcpy(p, kBlanks16, 8);
        std::memcpy(p + n - 8, kBlanks16, 8);
    } else if (n >= 4) {
        std::memcpy(p, kBlanks16, 4);
        std::memcpy(p + n - 4, kBlanks16, 4);
    } else if (n) {
        p[0] = p[n / 2] = p[n - 1] = ' ';
    }
}

// Copies n bytes; dst and src do not overlap.
[[gnu::always_inline]] inline void copy_run(char* dst, const char* src, std::size_t n) {
    if (n >= 16) {
        char w[16];
        for (; n > 16; n -= 16, dst += 16, src += 16) {
            std::memcpy(w, src, 16);
            std::memcpy(dst, w, 16);
            asm("" : "+r"(dst));
        }
        std::memcpy(w, src + n - 16, 16);
        std::memcpy(dst + n - 16, w, 16);
    } else if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n) {
        const char a = src[0], b = src[n / 2], c = src[n - 1];
        dst[0] = a;
        dst[n / 2] = b;
        dst[n - 1] = c;
    }
}

// The field encodings of REPLACE (C cut or padded, D as yyyymmdd, L as T
// or F); numbers go through fast_number.
[[gnu::always_inline]] inline void encode_text(std::string_view s, std::size_t len, char* out) {
    // Blanks over the whole field first: its width is the same on every
    // record, so only the copy depends on the text's length.
    blank_run(out, len);
    copy_run(out, s.data(), std::min(s.size(), len));
}

// Numbers (length and decimals of the field) and dates in place, out of line.
[[gnu::noinline]] void put_number(const Value& v, int length, int decimals, const FieldInfo& f, char* out);
[[gnu::noinline]] void put_date(long julian, char* out);

// Columns of a text file in System Data Format (APPEND FROM SDF), written
// straight into a field as put() stores the value APPEND FROM makes of the
// column: a number as strtod reads it, a date from yyyymmdd (blank when
// not a valid date), a logical true for T, t, Y or y. t is the column
// trimmed of blanks, not empty.
// A number (part the whole column, t the trimmed one) is written only when
// it is of the plain form [+-]digits[.digits] and fits without settling a
// half or an overflow; false leaves the field untouched, and the caller
// takes put() with the value.
bool sdf_number(std::string_view part, std::string_view t, int length, int decimals, char* out);
void sdf_date(std::string_view t, char* out);
inline void sdf_logical(std::string_view t, char* out) { *out = logical_from_field(t[0]) ? 'T' : 'F'; }

}  // namespace field_codec
}  // namespace xb
