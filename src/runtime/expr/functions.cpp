// The function table and the standard function library.
#include "runtime/expr/functions.h"

#include <cmath>
#include <cstdio>

#include "runtime/expr/expression.h"
#include "runtime/expr/node.h"
#include "runtime/value/cp437.h"
#include "runtime/value/error.h"
#include "runtime/value/settings.h"
#include "runtime/value/text.h"

namespace xb {

// ---- table -----------------------------------------------------------------

std::string FunctionTable::canonical(std::string_view name) { return identifier_key(name); }

// Type 0 leaves the result type open until evaluation, and standard = false keeps is_pure() false
// for the function.
void FunctionTable::add(std::string_view name, Function fn) { add_typed(name, std::move(fn), 0, false); }

void FunctionTable::add_typed(std::string_view name, Function fn, char result_type, bool standard) {
    // Creates the entry or reuses the one already under this name. Every field is therefore set
    // again: a function registered over an existing name loses its impure mark and its neutral
    // function.
    Entry& e = table_[canonical(name)];
    e.fn = std::move(fn);
    e.result_type = result_type;
    e.standard = standard;
    e.impure = false;
    e.neutral = nullptr;
}

void FunctionTable::add_progress(std::string_view name, Function fn, Function neutral) {
    add_typed(name, std::move(fn), 0, false);
    // Has to follow add_typed(), which clears neutral.
    table_[canonical(name)].neutral = std::move(neutral);
}

// A name not in the table is ignored, so marking must come after registration; adding the name
// again later clears the mark. An unmarked standard function counts as pure and may run on the
// worker threads of a parallel index build, which is why the clock functions and TYPE need the
// mark.
void FunctionTable::mark_impure(std::string_view name) {
    auto it = table_.find(canonical(name));
    if (it != table_.end()) it->second.impure = true;
}

const FunctionTable::Entry* FunctionTable::entry(std::string_view name) const {
    auto it = table_.find(canonical(name));
    return it == table_.end() ? nullptr : &it->second;
}

// The pointer leads into the table entry, so registering the name again replaces the function
// behind it. An entry whose function is empty is reported like an unknown name.
const Function* FunctionTable::find(std::string_view name) const {
    const Entry* e = entry(name);
    return e && e->fn ? &e->fn : nullptr;
}

char FunctionTable::result_type(std::string_view name) const {
    const Entry* e = entry(name);
    return e ? e->result_type : 0;
}

bool FunctionTable::is_standard(std::string_view name) const {
    const Entry* e = entry(name);
    return e && e->standard;
}

// Functions registered through add() or add_progress() are not standard and so never count as
// pure; unknown names do not either.
bool FunctionTable::is_pure(std::string_view name) const {
    const Entry* e = entry(name);
    return e && e->standard && !e->impure;
}

const Function* FunctionTable::progress_neutral(std::string_view name) const {
    const Entry* e = entry(name);
    return e && e->neutral ? &e->neutral : nullptr;
}

// ---- soundex -----------------------------------------------------------------

namespace {

// Base letter of a CP437 letter for the phonetic code: umlauts and accented
// letters as their base vowel, ß as S; 0 for anything that is no letter.
char base_letter(char c) {
    // Where char is signed, codes from 0x80 up would be negative and match none of the cases
    // below.
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b);
    switch (b) {
    case 0x84: case 0x8E: case 0x83: case 0x85: case 0x86: case 0x8F: case 0xA0: return 'A';
    case 0x94: case 0x99: case 0x93: case 0x95: case 0xA2: return 'O';
    case 0x81: case 0x9A: case 0x96: case 0x97: case 0xA3: return 'U';
    case 0x82: case 0x90: case 0x88: case 0x89: case 0x8A: return 'E';
    case 0x8B: case 0x8C: case 0x8D: case 0xA1: return 'I';
    case 0x87: case 0x80: return 'C';
    case 0xA4: case 0xA5: return 'N';
    case 0xE1: return 'S';
    case 0x98: return 'Y';
    default: return 0;
    }
}

// Expects the capitals that base_letter() returns; a small letter would get 0 like a vowel.
char soundex_digit(char letter) {
    switch (letter) {
    case 'B': case 'F': case 'P': case 'V': return '1';
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '2';
    case 'D': case 'T': return '3';
    case 'L': return '4';
    case 'M': case 'N': return '5';
    case 'R': return '6';
    default: return 0;  // vowels, H, W, Y
    }
}

}  // namespace

// Keeps the first letter and adds the digits of the consonants after it, up to four characters.
// "Robert" gives R, then b = 1, r = 6 and t = 3, so R163. Characters that are no letters are
// skipped without touching last, so they do not separate equal codes.
std::string soundex(std::string_view text) {
    std::string code;
    char last = 0;
    for (char c : text) {
        char l = base_letter(c);
        if (!l) continue;
        char d = soundex_digit(l);
        if (code.empty()) {
            code += l;
            // The first letter is written as itself, but its digit is remembered so that a
            // following letter of the same group adds nothing: in "Pfister" the f is dropped and
            // the code becomes P236.
            last = d;
            continue;
        }
        if (d) {
            if (d != last) {
                code += d;
                if (code.size() == 4) break;
            }
            last = d;
        } else if (l != 'H' && l != 'W') {
            last = 0;  // a vowel separates equal codes; H and W do not
        }
    }
    // Reached by empty text and by text without a single letter. A short code is filled up with
    // zeros instead: "Lee" gives L000.
    if (code.empty()) return "0000";
    code.resize(4, '0');
    return code;
}

// ---- standard functions ----------------------------------------------------

namespace {

using Args = std::span<const Value>;

// Being noreturn, it can end a function that must give a value, as in the default branch of
// pad_source().
[[noreturn]] void bad_argument() { throw expression_error(msg::argument_error); }

// Both bounds are inclusive. An argument passed as NIL is counted here, although given() later
// treats it as left out.
void need_count(Args a, std::size_t min, std::size_t max) {
    if (a.size() < min || a.size() > max) bad_argument();
}
// The reference is usable only while the argument values live. An index past the end raises the
// same error as a wrong type, so no read goes beyond the span.
const std::string& text_arg(Args a, std::size_t i) {
    if (i >= a.size() || !a[i].is_text()) bad_argument();
    return a[i].text();
}
double num_arg(Args a, std::size_t i) {
    if (i >= a.size() || a[i].type() != Type::N) bad_argument();
    return a[i].number_value();
}
long date_arg(Args a, std::size_t i) {
    if (i >= a.size() || a[i].type() != Type::D) bad_argument();
    return a[i].julian();
}

// The one date argument's year, month and day (all 0 for an empty date).
struct Ymd {
    int y = 0, m = 0, d = 0;
};
Ymd ymd_arg(Args a) {
    need_count(a, 1, 1);
    const long j = date_arg(a, 0);
    Ymd r;
    // An empty date has julian day 0 and is not converted, which is why DAY, MONTH and YEAR give 0
    // for it.
    if (j > 0) ymd_from_julian(j, r.y, r.m, r.d);
    return r;
}

// NIL counts as left out, so a middle argument can be skipped and a later one still given, such as
// the fourth of STRTRAN without the third.
bool given(Args a, std::size_t i) { return i < a.size() && !a[i].is_nil(); }

// A count or position argument as an integer, clamped to a sane range so
// that no conversion overflows.
long int_arg(Args a, std::size_t i) {
    double v = num_arg(a, i);
    // NaN would fail both range tests below and reach the conversion to long, which is undefined
    // for it.
    if (std::isnan(v)) bad_argument();
    if (v > 1e9) return 1000000000L;
    if (v < -1e9) return -1000000000L;
    // Fractions are cut toward zero on both sides: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<long>(v < 0 ? std::ceil(v) : std::floor(v));
}

// For results whose length is known only once they are built, as in STUFF and STRTRAN. Where the
// length is an argument, checked_size() refuses it before anything is allocated.
Value text_result(std::string s) {
    if (s.size() > kMaxText) throw Error(ErrorClass::Misc, msg::string_overflow);
    return Value::chr(std::move(s));
}

std::size_t checked_size(long n) {
    // Must precede the unsigned comparison below, where a negative length would turn into a huge
    // one.
    if (n <= 0) return 0;
    if (static_cast<unsigned long>(n) > kMaxText) throw Error(ErrorClass::Misc, msg::string_overflow);
    return static_cast<std::size_t>(n);
}

Value int_value(double v, int len = 10) { return Value::number(v, len, 0); }


// The text PADR/PADL/PADC pad: numbers without their leading blanks, dates
// in the DTOC form.
std::string pad_source(Environment& env, Args a) {
    if (a.empty()) bad_argument();
    const Value& v = a[0];
    switch (v.type()) {
    case Type::C:
    case Type::M: return v.text();
    case Type::N: return xb::ltrim(str_default(v));
    case Type::D: return dtoc(v.julian(), env.settings());
    // Logical values and NIL have no text to pad and raise the argument error.
    default: bad_argument();
    }
}

// Only the first character of the fill text is used; a missing, NIL or empty one means a blank.
char pad_fill(Args a) {
    if (!given(a, 2)) return ' ';
    const std::string& f = text_arg(a, 2);
    return f.empty() ? ' ' : f[0];
}

Value pad(Environment& env, Args a, char how) {
    need_count(a, 2, 3);
    std::string s = pad_source(env, a);
    std::size_t n = checked_size(int_arg(a, 1));
    char fill = pad_fill(a);
    // Text that is too long loses its right end in all three functions, PADL included:
    // PADL("12345", 3) gives "123". A zero or negative width arrives here as n = 0 and gives empty
    // text.
    if (s.size() >= n) return Value::chr(s.substr(0, n));
    std::size_t extra = n - s.size();
    if (how == 'R') return Value::chr(s + std::string(extra, fill));
    if (how == 'L') return Value::chr(std::string(extra, fill) + s);
    // An odd filler goes to the right: PADC("ab", 5, "*") has extra = 3 and left = 1, which gives
    // "*ab**".
    std::size_t left = extra / 2;
    return Value::chr(std::string(left, fill) + s + std::string(extra - left, fill));
}

Value str_of(Args a, bool zeros) {
    need_count(a, 1, 3);
    const Value& n = a[0];
    if (n.type() != Type::N) bad_argument();
    std::string s;
    // Without a length the decimals argument is not looked at either.
    if (!given(a, 1)) {
        s = str_default(n);
    } else {
        long len = int_arg(a, 1);
        if (len < 1 || len > 255) bad_argument();
        long dec = given(a, 2) ? int_arg(a, 2) : 0;
        // Decimals outside 0 to 15 are pulled into the range, whereas a length outside 1 to 255 is
        // an error.
        if (dec < 0) dec = 0;
        if (dec > 15) dec = 15;
        s = format_number(n.number_value(), static_cast<int>(len), static_cast<int>(dec));
    }
    // A text that begins with a star is left as it is. Otherwise the minus is overwritten along
    // with the blanks and put back in front, so the width stays the same: "  -5" becomes "0005"
    // and then "-005".
    if (zeros && !s.empty() && s[0] != '*') {
        bool negative = s.find('-') != std::string::npos;
        for (char& c : s)
            if (c == ' ' || c == '-') c = '0';
        if (negative) s[0] = '-';
    }
    return Value::chr(std::move(s));
}

// Both name tables are indexed by number minus 1, so their order must match day_of_week() and the
// month numbers.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Julian day 0 is a Monday, hence the shift by one. For 2451545, 1 January 2000, (2451545 + 1) % 7
// is 6 and the result 7, a Saturday. Callers exclude the empty date first, since 0 would give a
// weekday too.
int day_of_week(long julian) { return static_cast<int>((julian + 1) % 7) + 1; }  // 1 = Sunday

// Empty text counts as blank, and so do tabs and line ends, which matters for memo text.
bool is_blank_text(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

std::string replicate(std::string_view s, long count) {
    // The test for empty text also spares the loop below up to 1e9 rounds that would add nothing.
    if (count <= 0 || s.empty()) return "";
    // Compared as double because the product could overflow an integer type; it is tested before
    // reserve() asks for the memory.
    if (static_cast<double>(s.size()) * static_cast<double>(count) > static_cast<double>(kMaxText))
        throw Error(ErrorClass::Misc, msg::string_overflow);
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) out += s;
    return out;
}

Value min_max(Args a, bool max) {
    need_count(a, 2, 2);
    const Value &x = a[0], &y = a[1];
    // Two numbers or two dates are accepted, never a mix.
    if (x.type() != y.type() || (x.type() != Type::N && x.type() != Type::D)) bad_argument();
    // The comparison is strict, so on a tie the first argument is returned, with its own length
    // and decimals.
    bool pick_y = max ? y.number_value() > x.number_value() : y.number_value() < x.number_value();
    return pick_y ? y : x;
}

// Read at each evaluation, so a changed setting shows in the next SQRT, EXP or LOG.
int fraction_decimals(Environment& env) { return env.settings().decimals; }

}  // namespace

void register_standard_functions(FunctionTable& t) {
    // The type letter is what result_type() reports for the function, so every value it returns
    // must have that type. All functions added here are standard and thus count as pure until
    // marked otherwise.
    auto add = [&t](const char* name, char type, Function fn) { t.add_typed(name, std::move(fn), type, true); };

    // ---- text ----
    add("SUBSTR", 'C', [](Environment&, Args a) {
        need_count(a, 2, 3);
        const std::string& s = text_arg(a, 0);
        long len = static_cast<long>(s.size());
        long start = int_arg(a, 1);
        // A negative start counts from the end: in "ABCDE", -2 becomes 5 - 2 + 1 = 4 and yields
        // "DE". A start that is still below 1, zero included, then becomes 1.
        if (start < 0) start = len + start + 1;
        if (start < 1) start = 1;
        if (start > len) return Value::chr("");
        // The whole length is enough as a default for any start, because substr() stops at the end
        // of the text.
        long count = given(a, 2) ? int_arg(a, 2) : len;
        if (count <= 0) return Value::chr("");
        return Value::chr(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
    });
    add("LEFT", 'C', [](Environment&, Args a) {
        need_count(a, 2, 2);
        const std::string& s = text_arg(a, 0);
        long n = int_arg(a, 1);
        return Value::chr(n <= 0 ? std::string() : s.substr(0, static_cast<std::size_t>(n)));
    });
    add("RIGHT", 'C', [](Environment&, Args a) {
        need_count(a, 2, 2);
        const std::string& s = text_arg(a, 0);
        long n = int_arg(a, 1);
        if (n <= 0) return Value::chr("");
        // Tested first because size() minus n is unsigned and would wrap around for a larger n.
        if (static_cast<std::size_t>(n) >= s.size()) return Value::chr(s);
        return Value::chr(s.substr(s.size() - static_cast<std::size_t>(n)));
    });
    add("ALLTRIM", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        return Value::chr(xb::ltrim(xb::trim(text_arg(a, 0))));
    });
    // One function serves both names, so TRIM and RTRIM cannot drift apart.
    auto trim_fn = [](Environment&, Args a) {
        need_count(a, 1, 1);
        return Value::chr(xb::trim(text_arg(a, 0)));
    };
    add("TRIM", 'C', trim_fn);
    add("RTRIM", 'C', trim_fn);
    add("LTRIM", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        return Value::chr(xb::ltrim(text_arg(a, 0)));
    });
    add("UPPER", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        std::string s = text_arg(a, 0);
        // Works byte by byte through the CP437 mapping, so the length stays the same.
        for (char& c : s) c = cp437_upper(c);
        return Value::chr(std::move(s));
    });
    add("LOWER", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        std::string s = text_arg(a, 0);
        for (char& c : s) c = cp437_lower(c);
        return Value::chr(std::move(s));
    });
    add("AT", 'N', [](Environment&, Args a) {
        need_count(a, 2, 2);
        const std::string &what = text_arg(a, 0), &in = text_arg(a, 1);
        // find() would report an empty text at index 0, which would come out as position 1; here
        // it counts as not found.
        if (what.empty()) return int_value(0);
        std::size_t p = in.find(what);
        // Positions are 1-based, which leaves 0 free for not found: AT("B", "ABC") finds index 1
        // and gives 2.
        return int_value(p == std::string::npos ? 0 : static_cast<double>(p + 1));
    });
    add("RAT", 'N', [](Environment&, Args a) {
        need_count(a, 2, 2);
        const std::string &what = text_arg(a, 0), &in = text_arg(a, 1);
        // rfind() would place an empty text at the end of the other one; it counts as not found,
        // as in AT.
        if (what.empty()) return int_value(0);
        std::size_t p = in.rfind(what);
        return int_value(p == std::string::npos ? 0 : static_cast<double>(p + 1));
    });
    add("LEN", 'N', [](Environment&, Args a) {
        need_count(a, 1, 1);
        return int_value(static_cast<double>(text_arg(a, 0).size()));
    });
    add("SPACE", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        // The size is checked before the string is built, so an oversized request raises the
        // overflow error without allocating.
        return Value::chr(std::string(checked_size(int_arg(a, 0)), ' '));
    });
    add("REPLICATE", 'C', [](Environment&, Args a) {
        need_count(a, 2, 2);
        return Value::chr(replicate(text_arg(a, 0), int_arg(a, 1)));
    });
    add("PADR", 'C', [](Environment& env, Args a) { return pad(env, a, 'R'); });
    add("PADL", 'C', [](Environment& env, Args a) { return pad(env, a, 'L'); });
    add("PADC", 'C', [](Environment& env, Args a) { return pad(env, a, 'C'); });
    add("STUFF", 'C', [](Environment&, Args a) {
        need_count(a, 4, 4);
        const std::string& s = text_arg(a, 0);
        long len = static_cast<long>(s.size());
        long start = int_arg(a, 1);
        long del = int_arg(a, 2);
        const std::string& ins = text_arg(a, 3);
        if (start < 1) start = 1;
        // A start of len + 1 is allowed and appends. Beyond that substr() would throw an
        // out_of_range exception instead of an expression error.
        if (start > len + 1) start = len + 1;
        if (del < 0) del = 0;
        // Keeps start - 1 + del within the text for the second substr(). STUFF("ABCDE", 2, 3,
        // "xy") keeps "A", inserts "xy" and resumes at index 4, giving "AxyE".
        if (del > len - start + 1) del = len - start + 1;
        std::string out = s.substr(0, static_cast<std::size_t>(start - 1));
        out += ins;
        out += s.substr(static_cast<std::size_t>(start - 1 + del));
        return text_result(std::move(out));
    });
    add("STRTRAN", 'C', [](Environment&, Args a) {
        need_count(a, 2, 5);
        const std::string& s = text_arg(a, 0);
        const std::string& what = text_arg(a, 1);
        // Without a replacement the matches are simply removed.
        std::string with = given(a, 2) ? text_arg(a, 2) : std::string();
        long first = given(a, 3) ? int_arg(a, 3) : 1;
        // -1 stands for no limit; it is set only when the argument is missing, since a given count
        // of zero or less returns the text unchanged below.
        long count = given(a, 4) ? int_arg(a, 4) : -1;
        // An empty search text would match again and again without moving pos, and the loop would
        // not end.
        if (what.empty() || (given(a, 4) && count <= 0)) return Value::chr(s);
        if (first < 1) first = 1;
        std::string out;
        std::size_t pos = 0;
        long seen = 0, done = 0;
        while (true) {
            std::size_t hit = s.find(what, pos);
            if (hit == std::string::npos) break;
            ++seen;
            out.append(s, pos, hit - pos);
            // seen counts all matches and done only the replaced ones. STRTRAN("aXbXcX", "X", "-",
            // 2, 1) passes over the first X, replaces the second and copies the third, giving
            // "aXb-cX".
            if (seen >= first && (count < 0 || done < count)) {
                out += with;
                ++done;
            } else {
                out += what;
            }
            // Checked at each match so that a long replacement cannot grow the text far beyond the
            // limit before the final check.
            if (out.size() > kMaxText) throw Error(ErrorClass::Misc, msg::string_overflow);
            // The search goes on behind the match in the source, so inserted text is not searched
            // and matches do not overlap: "aaa" holds "aa" once.
            pos = hit + what.size();
        }
        out.append(s, pos, std::string::npos);
        return text_result(std::move(out));
    });
    add("CHR", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        long n = int_arg(a, 0) % 256;
        // The remainder keeps the sign of its left side, so -1 stays -1 and becomes 255 here.
        if (n < 0) n += 256;
        return Value::chr(std::string(1, static_cast<char>(n)));
    });
    add("ASC", 'N', [](Environment&, Args a) {
        need_count(a, 1, 1);
        const std::string& s = text_arg(a, 0);
        // The cast keeps codes above 127 positive; empty text gives 0, the same as a text starting
        // with CHR(0).
        return int_value(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    });
    add("ISALPHA", 'L', [](Environment&, Args a) {
        need_count(a, 1, 1);
        const std::string& s = text_arg(a, 0);
        return Value::logical(!s.empty() && cp437_is_letter(s[0]));
    });
    add("ISDIGIT", 'L', [](Environment&, Args a) {
        need_count(a, 1, 1);
        const std::string& s = text_arg(a, 0);
        return Value::logical(!s.empty() && s[0] >= '0' && s[0] <= '9');
    });
    add("ISUPPER", 'L', [](Environment&, Args a) {
        need_count(a, 1, 1);
        const std::string& s = text_arg(a, 0);
        // A character is upper case when lowering changes it, so digits and characters without a
        // counterpart in the other case give false here and in ISLOWER.
        return Value::logical(!s.empty() && cp437_lower(s[0]) != s[0]);
    });
    add("ISLOWER", 'L', [](Environment&, Args a) {
        need_count(a, 1, 1);
        const std::string& s = text_arg(a, 0);
        return Value::logical(!s.empty() && cp437_upper(s[0]) != s[0]);
    });
    add("SOUNDEX", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        return Value::chr(soundex(text_arg(a, 0)));
    });

    // ---- dates ----
    add("DTOC", 'C', [](Environment& env, Args a) {
        need_count(a, 1, 1);
        return Value::chr(dtoc(date_arg(a, 0), env.settings()));
    });
    add("CTOD", 'D', [](Environment& env, Args a) {
        need_count(a, 1, 1);
        return Value::date(ctod(text_arg(a, 0), env.settings()));
    });
    add("DTOS", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        // Uses no settings, unlike DTOC and CTOD, so the text for a date stays the same when the
        // date format changes.
        return Value::chr(date_to_dtos(date_arg(a, 0)));
    });
    add("DATE", 'D', [](Environment& env, Args a) {
        need_count(a, 0, 0);
        LocalTime now = env.local_time();
        return Value::date(julian_from_ymd(now.year, now.month, now.day));
    });
    add("DAY", 'N', [](Environment&, Args a) { return int_value(ymd_arg(a).d, 3); });
    add("MONTH", 'N', [](Environment&, Args a) { return int_value(ymd_arg(a).m, 3); });
    add("YEAR", 'N', [](Environment&, Args a) { return int_value(ymd_arg(a).y, 5); });
    add("DOW", 'N', [](Environment&, Args a) {
        need_count(a, 1, 1);
        long j = date_arg(a, 0);
        // The empty date must not reach day_of_week(), which would give a weekday for it.
        return int_value(j > 0 ? day_of_week(j) : 0, 3);
    });
    add("CDOW", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        long j = date_arg(a, 0);
        return Value::chr(j > 0 ? kDayNames[day_of_week(j) - 1] : "");
    });
    add("CMONTH", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        long j = date_arg(a, 0);
        int y = 0, m = 0, d = 0;
        if (j > 0) ymd_from_julian(j, y, m, d);
        // m is still 0 for an empty date, so the test also prevents an index of -1.
        return Value::chr(j > 0 ? kMonthNames[m - 1] : "");
    });
    add("TIME", 'C', [](Environment& env, Args a) {
        need_count(a, 0, 0);
        LocalTime now = env.local_time();
        char buf[32];
        // The remainders hold each part to two digits, so that the text keeps its fixed width of
        // eight.
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
        return Value::chr(buf);
    });
    add("SECONDS", 'N', [](Environment& env, Args a) {
        need_count(a, 0, 0);
        LocalTime now = env.local_time();
        // Seconds since midnight with hundredths: 13:30:15.50 gives 46800 + 1800 + 15 + 0.5 =
        // 48615.5.
        double s = now.hour * 3600.0 + now.minute * 60.0 + now.second + now.hundredths / 100.0;
        return Value::number(s, 12, 2);
    });

    // ---- numbers ----
    add("STR", 'C', [](Environment&, Args a) { return str_of(a, false); });
    add("STRZERO", 'C', [](Environment&, Args a) { return str_of(a, true); });
    add("VAL", 'N', [](Environment&, Args a) {
        need_count(a, 1, 1);
        int dec = 0;
        double v = parse_number(text_arg(a, 0), &dec);
        if (dec > 15) dec = 15;
        return Value::number(v, -1, dec);
    });
    add("INT", 'N', [](Environment&, Args a) {
        need_count(a, 1, 1);
        // Cuts toward zero, so INT(-2.7) is -2.
        return Value::number(std::trunc(num_arg(a, 0)), -1, 0);
    });
    add("ROUND", 'N', [](Environment&, Args a) {
        need_count(a, 2, 2);
        long dec = int_arg(a, 1);
        if (dec > 15) dec = 15;
        if (dec < -15) dec = -15;
        double r = round_half_away(num_arg(a, 0), static_cast<int>(dec));
        // Negative places round in front of the decimal point, ROUND(1250, -2) giving 1300; such a
        // result carries 0 decimals.
        return Value::number(r, -1, dec > 0 ? static_cast<int>(dec) : 0);
    });
    add("ABS", 'N', [](Environment&, Args a) {
        need_count(a, 1, 1);
        const Value& v = a[0];
        double n = num_arg(a, 0);
        // The result keeps the argument's length and decimals, so it is shown in the same form.
        return Value::number(std::fabs(n), v.length(), v.decimals());
    });
    // Type 0 because the result is a number or a date depending on the arguments, which only
    // evaluation can tell.
    add("MIN", 0, [](Environment&, Args a) { return min_max(a, false); });
    add("MAX", 0, [](Environment&, Args a) { return min_max(a, true); });
    add("MOD", 'N', [](Environment&, Args a) {
        need_count(a, 2, 2);
        double x = num_arg(a, 0), y = num_arg(a, 1);
        if (y == 0) throw expression_error(msg::zero_divide);
        // The result takes the sign of the divisor.
        double r = std::fmod(x, y);
        // fmod() takes the sign of x, so a remainder of the wrong sign is moved by one divisor:
        // MOD(-7, 3) goes from -1 to 2 and MOD(7, -3) from 1 to -2. A zero remainder is left
        // alone, or it would become y.
        if (r != 0 && ((r < 0) != (y < 0))) r += y;
        int dec = std::max(a[0].decimals(), a[1].decimals());
        return Value::number(r, -1, dec);
    });
    add("SQRT", 'N', [](Environment& env, Args a) {
        need_count(a, 1, 1);
        double x = num_arg(a, 0);
        // Zero and negative numbers give 0 instead of an error, unlike LOG.
        return Value::number(x <= 0 ? 0 : std::sqrt(x), -1, fraction_decimals(env));
    });
    add("EXP", 'N', [](Environment& env, Args a) {
        need_count(a, 1, 1);
        return Value::number(std::exp(num_arg(a, 0)), -1, fraction_decimals(env));
    });
    add("LOG", 'N', [](Environment& env, Args a) {
        need_count(a, 1, 1);
        double x = num_arg(a, 0);
        // Written as a negation so that NaN, which fails every comparison, is refused together
        // with zero and negative numbers.
        if (!(x > 0)) bad_argument();
        return Value::number(std::log(x), -1, fraction_decimals(env));
    });

    // ---- any type ----
    add("EMPTY", 'L', [](Environment&, Args a) {
        need_count(a, 1, 1);
        const Value& v = a[0];
        switch (v.type()) {
        case Type::C:
        case Type::M: return Value::logical(is_blank_text(v.text()));
        case Type::N: return Value::logical(v.number_value() == 0);
        case Type::D: return Value::logical(v.julian() == 0);
        case Type::L: return Value::logical(!v.logical_value());
        // NIL leaves the switch and counts as empty.
        case Type::Nil: break;
        }
        return Value::logical(true);
    });
    add("VALTYPE", 'C', [](Environment&, Args a) {
        need_count(a, 1, 1);
        return Value::chr(std::string(1, a[0].type_letter()));
    });
    add("TYPE", 'C', [](Environment& env, Args a) {
        need_count(a, 1, 1);
        // Lives until type_of() has returned, so it covers both compiling and evaluating the inner
        // text, which may itself call TYPE().
        NestedEvaluation guard;
        return Value::chr(type_of(env, text_arg(a, 0)));
    });
    // The clock, and TYPE(), which compiles and evaluates another text.
    for (const char* name : {"DATE", "TIME", "SECONDS", "TYPE"}) t.mark_impure(name);
}

}  // namespace xb
