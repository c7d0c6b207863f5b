#include "runtime/value/value.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>

#include "runtime/value/calendar.h"
#include "runtime/value/settings.h"

namespace xb {

Value Value::chr(std::string text) {
    Value v;
    v.type_ = Type::C;
    v.text_ = std::move(text);
    return v;
}

Value Value::memo(std::string text) {
    Value v;
    v.type_ = Type::M;
    v.text_ = std::move(text);
    return v;
}

Value Value::number(double n, int len, int dec) {
    Value v;
    v.type_ = Type::N;
    v.num_ = n;
    if (dec < 0) dec = (!std::isfinite(n) || n == std::floor(n)) ? 0 : 2;
    if (len < 0) {
        int digits = 10;
        double a = std::fabs(n);
        if (std::isfinite(a) && a >= 1e9) {
            // Room for every integer digit and a sign, so STR() never stars a
            // computed number for want of width.
            digits = static_cast<int>(std::floor(std::log10(a))) + 2;
            if (digits < 10) digits = 10;
            if (digits > 40) digits = 40;
        }
        len = dec > 0 ? digits + 1 + dec : digits;
    }
    v.len_ = len;
    v.dec_ = dec;
    return v;
}

Value Value::date(long julian) {
    Value v;
    v.type_ = Type::D;
    // Outside the years 1..9999 no calendar date exists: such a number
    // becomes the empty date rather than a date that cannot be shown.
    static const long first = julian_from_ymd(1, 1, 1), last = julian_from_ymd(9999, 12, 31);
    v.num_ = static_cast<double>(julian < first || julian > last ? 0 : julian);
    return v;
}

Value Value::logical(bool b) {
    Value v;
    v.type_ = Type::L;
    v.num_ = b ? 1 : 0;
    return v;
}

namespace {

// Days of month m (1..12) of year y; 0 for any other month.
int days_in_month(int y, int m) {
    if (m < 1 || m > 12) return 0;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

long julian_from_ymd(int y, int m, int d) {
    if (y < 1 || y > 9999 || d < 1 || d > days_in_month(y, m)) return 0;
    long a = (14 - m) / 12;
    long yy = y + 4800 - a;
    long mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void ymd_from_julian(long j, int& year, int& month, int& day) {
    if (ymd_from_julian_fast(j, year, month, day)) return;
    long a = j + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long d = (4 * c + 3) / 1461;
    long e = c - 1461 * d / 4;
    long m = (5 * e + 2) / 153;
    day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    month = static_cast<int>(m + 3 - 12 * (m / 10));
    year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

std::string date_to_dtos(long julian) {
    if (julian <= 0) return std::string(8, ' ');
    int y, m, d;
    ymd_from_julian(julian, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

long date_from_dtos(std::string_view t) {
    if (t.size() < 8) return 0;
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t pos = 0;
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < widths[p]; ++k, ++pos) {
            char c = t[pos];
            if (c < '0' || c > '9') return 0;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    return julian_from_ymd(parts[0], parts[1], parts[2]);
}

namespace {

// 10^dec; the small powers from a table (exact, and much cheaper than pow).
double pow10_of(int dec) {
    static const double table[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return dec >= 0 && dec <= 22 ? table[dec] : std::pow(10.0, dec);
}

// Appends n as exactly `width` digits with leading zeros (0 <= n < 10^width).
void put_digits(std::string& out, int n, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    out.append(buf, static_cast<std::size_t>(width));
}

}  // namespace

double round_half_away_units(double v, int dec) {
    if (!std::isfinite(v)) return v;
    double x = std::fabs(v * pow10_of(dec));
    if (x >= 4503599627370496.0) return std::copysign(x, v);  // 2^52: no fraction left
    // Binary fractions such as 1.005 land a few units of the last place
    // below the half; count those as the half. The tolerance is capped so
    // that a large whole number is never pushed to the next one.
    double whole = std::floor(x);
    double tolerance = std::min(x * 8 * DBL_EPSILON, 1e-7);
    if (x - whole + tolerance >= 0.5) whole += 1;
    return std::copysign(whole, v);
}

double round_half_away(double v, int dec) {
    if (!std::isfinite(v)) return v;
    double units = round_half_away_units(v, dec);
    return std::fabs(units) >= 4503599627370496.0 ? v : units / pow10_of(dec);
}

std::string format_number(double v, int len, int dec) {
    if (len <= 0) return "";
    if (dec < 0) dec = 0;
    if (!std::isfinite(v)) return std::string(len, '*');
    if (dec <= 15) {
        // The digits straight from the rounded whole number of units: the
        // same text printf gives for units / 10^dec (below 10^15 units the
        // division's error stays far under half a unit), without its cost.
        const double units = round_half_away_units(v, dec);
        if (std::fabs(units) < 1e15) {
            long long u = static_cast<long long>(units);
            const bool negative = u < 0;  // a rounded -0 shows as 0
            unsigned long long a = negative ? static_cast<unsigned long long>(-u) : static_cast<unsigned long long>(u);
            char digits[40];
            int nd = 0;
            do {
                digits[nd++] = static_cast<char>('0' + a % 10);
                a /= 10;
            } while (a);
            while (nd < dec + 1) digits[nd++] = '0';
            const int width = nd + (dec > 0 ? 1 : 0) + (negative ? 1 : 0);
            if (width > len) return std::string(static_cast<std::size_t>(len), '*');
            std::string out(static_cast<std::size_t>(len - width), ' ');
            if (negative) out += '-';
            for (int i = nd - 1; i >= dec; --i) out += digits[i];
            if (dec > 0) {
                out += '.';
                for (int i = dec - 1; i >= 0; --i) out += digits[i];
            }
            return out;
        }
    }
    double r = round_half_away(v, dec);
    if (r == 0) r = 0;  // no "-0.00"
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, r);
    if (n < 0 || n > len) return std::string(len, '*');
    if (static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
    // Wider than the stack buffer (a width from a damaged header, say):
    // format again into a buffer of the full size rather than read past buf.
    std::string wide(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(wide.data(), wide.size(), "%*.*f", len, dec, r);
    wide.resize(static_cast<std::size_t>(n));
    return wide;
}

// ---- text forms ----------------------------------------------------------

DateLayout date_layout(DateFormat f) {
    switch (f) {
    case DateFormat::German: return {{'d', 'm', 'y'}, '.'};
    case DateFormat::British: return {{'d', 'm', 'y'}, '/'};
    case DateFormat::Ansi: return {{'y', 'm', 'd'}, '.'};
    case DateFormat::American: break;
    }
    return {{'m', 'd', 'y'}, '/'};
}

namespace {

// The date's text as DTOC shows it (years 0 to 9999); blanks for the digits
// of the empty date.
void append_dtoc(std::string& out, int year, int month, int day, bool empty, const Settings& settings) {
    const DateLayout l = date_layout(settings.date_format);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out += l.separator;
        const std::size_t at = out.size();
        switch (l.order[i]) {
        case 'd': put_digits(out, day % 100, 2); break;
        case 'm': put_digits(out, month % 100, 2); break;
        default:
            if (settings.century)
                put_digits(out, year, 4);
            else
                put_digits(out, year % 100, 2);
        }
        if (empty) std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), ' ');
    }
}

}  // namespace

std::string dtoc(long julian, const Settings& settings) {
    DateLayout l = date_layout(settings.date_format);
    int year = 0, month = 0, day = 0;
    bool empty = julian <= 0;
    if (!empty) ymd_from_julian(julian, year, month, day);
    std::string out;
    if (year >= 0 && year <= 9999) {
        out.reserve(10);
        append_dtoc(out, year, month, day, empty, settings);
        return out;
    }
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out += l.separator;
        char buf[16];
        switch (l.order[i]) {
        case 'd': std::snprintf(buf, sizeof buf, "%02d", day); break;
        case 'm': std::snprintf(buf, sizeof buf, "%02d", month); break;
        default:
            if (settings.century)
                std::snprintf(buf, sizeof buf, "%04d", year);
            else
                std::snprintf(buf, sizeof buf, "%02d", year % 100);
        }
        if (empty)
            for (char* p = buf; *p; ++p) *p = ' ';
        out += buf;
    }
    return out;
}

DtocMap dtoc_map(const Settings& settings) {
    const DateLayout l = date_layout(settings.date_format);
    DtocMap m;
    m.separator = l.separator;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) m.from[m.width++] = -1;
        int from = 0, n = 2;
        switch (l.order[i]) {
        case 'd': from = 6; break;
        case 'm': from = 4; break;
        default:
            n = settings.century ? 4 : 2;
            from = settings.century ? 0 : 2;
        }
        for (int k = 0; k < n; ++k) m.from[m.width++] = static_cast<signed char>(from + k);
    }
    return m;
}

bool dtos_is_date(const char* dtos) {
    // All eight bytes '0'..'9' at once: a byte below '0' borrows into its
    // high bit, one above '9' carries into it, and the lowest bad byte is
    // always caught, since good bytes below it neither borrow nor carry.
    std::uint64_t v = 0;
    std::memcpy(&v, dtos, 8);
    if (((v - 0x3030303030303030ull) | (v + 0x4646464646464646ull)) & 0x8080808080808080ull) return false;
    const auto at = [&](int k) { return dtos[k] - '0'; };
    const int y = at(0) * 1000 + at(1) * 100 + at(2) * 10 + at(3);
    const int m = at(4) * 10 + at(5), d = at(6) * 10 + at(7);
    if (y < 1 || d < 1) return false;
    return d <= 28 ? m >= 1 && m <= 12 : d <= days_in_month(y, m);
}

char* put_dtoc_of_dtos(char* out, std::string_view dtos, const Settings& settings) {
    // A real date shows its stored digits; anything else is the empty date.
    const bool valid = dtos.size() >= 8 && dtos_is_date(dtos.data());
    const DtocMap m = dtoc_map(settings);
    for (int i = 0; i < m.width; ++i)
        *out++ = m.from[i] < 0 ? m.separator : valid ? dtos[static_cast<std::size_t>(m.from[i])] : ' ';
    return out;
}

void append_dtoc_of_dtos(std::string& out, std::string_view dtos, const Settings& settings) {
    char buf[16];
    out.append(buf, static_cast<std::size_t>(put_dtoc_of_dtos(buf, dtos, settings) - buf));
}

long ctod(std::string_view text, const Settings& settings) {
    DateLayout l = date_layout(settings.date_format);
    long parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            // One separator of any kind between the parts.
            if (i >= text.size() || (text[i] >= '0' && text[i] <= '9')) return 0;
            ++i;
        }
        while (i < text.size() && text[i] == ' ') ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (digits[p] < 6) parts[p] = parts[p] * 10 + (text[i] - '0');
            ++digits[p];
            ++i;
        }
        if (digits[p] == 0) return 0;
    }
    int day = 0, month = 0, year = 0, year_digits = 0;
    for (int p = 0; p < 3; ++p) {
        if (l.order[p] == 'd') day = static_cast<int>(parts[p]);
        else if (l.order[p] == 'm') month = static_cast<int>(parts[p]);
        else {
            year = static_cast<int>(parts[p]);
            year_digits = digits[p];
        }
    }
    if (year_digits <= 2) {
        int century = settings.epoch / 100 * 100;
        year += century;
        if (year < settings.epoch) year += 100;
    }
    return julian_from_ymd(year, month, day);
}

std::string str_default(const Value& v) {
    return format_number(v.number_value(), v.length(), v.decimals());
}

std::string display_text(const Value& v, const Settings& settings) {
    switch (v.type()) {
    case Type::C:
    case Type::M: return v.text();
    case Type::N: return str_default(v);
    case Type::D: return dtoc(v.julian(), settings);
    case Type::L: return v.logical_value() ? ".T." : ".F.";
    case Type::Nil: break;
    }
    return "NIL";
}

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                             1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

// Digits, point, digits from p; stops at anything else. Long digit runs are
// read as decimal text through strtod so that no precision is lost.
double read_unsigned(const char* p, const char* end, int* decimals) {
    const char* start = p;
    unsigned long long mantissa = 0;
    int significant = 0;
    int frac = 0;
    bool point = false;
    bool overflow = false;
    for (; p < end; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            if (significant < 18) {
                mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
                if (mantissa) ++significant;
            } else {
                overflow = true;
            }
            if (point) ++frac;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (decimals) *decimals = frac;
    if (!overflow && frac <= 20) return static_cast<double>(mantissa) / kPow10[frac];
    std::string copy(start, p);
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

double parse_number(std::string_view text, int* decimals) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
        while (p < end && *p == ' ') ++p;
    }
    double v = read_unsigned(p, end, decimals);
    return negative ? -v : v;
}

// ---- field bytes ---------------------------------------------------------

double number_from_field(const char* bytes, int len) {
    if (!bytes || len <= 0) return 0;
    return parse_number(std::string_view(bytes, static_cast<std::size_t>(len)));
}

bool scaled_field_number(const char* p, int len, int decimals, long long& out) {
    const char* end = p + len;
    // Numbers stand right-aligned: skip the leading blanks a word at a time.
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        w ^= 0x2020202020202020ull;
        if (w) {
            if constexpr (std::endian::native == std::endian::little) {
                p += std::countr_zero(w) / 8;
            } else {
                p += std::countl_zero(w) / 8;
            }
            break;
        }
        p += 8;
    }
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    // The layout every writer uses: digits, then the point where the
    // field's decimals put it. At most 18 digits, so m cannot overflow.
    if (len <= 18 && decimals > 0) {
        const char* dot = end - decimals - 1;
        if (p <= dot && *dot == '.') {
            long long v = 0;
            const char* q = p;
            for (; q < dot; ++q) {
                unsigned d = static_cast<unsigned char>(*q) - '0';
                if (d > 9) break;
                v = v * 10 + d;
            }
            if (q == dot) {
                for (++q; q < end; ++q) {
                    unsigned d = static_cast<unsigned char>(*q) - '0';
                    if (d > 9) break;
                    v = v * 10 + d;
                }
                if (q == end) {
                    out = negative ? -v : v;
                    return true;
                }
            }
        }
    }
    long long m = 0;
    int digits = 0, frac = 0;
    bool point = false;
    for (; p < end; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            if (++digits > 18) return false;  // would not fit the integer
            m = m * 10 + (c - '0');
            if (point) ++frac;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (frac > decimals || digits + (decimals - frac) > 18) return false;
    for (; frac < decimals; ++frac) m *= 10;
    out = negative ? -m : m;
    return true;
}

double number_from_field(const char* bytes, int len, int decimals) {
    if (!bytes || len <= 0) return 0;
    // Below 2^53 the integer and the power of ten are exact doubles, so the
    // one division is rounded exactly as parse_number() rounds its own.
    constexpr long long kExact = 1LL << 53;
    long long m = 0;
    if (decimals >= 0 && decimals <= 20 && scaled_field_number(bytes, len, decimals, m) && m < kExact && m > -kExact) {
        if (m == 0) return std::memchr(bytes, '-', static_cast<std::size_t>(len)) ? -0.0 : 0.0;
        return static_cast<double>(m) / kPow10[decimals];
    }
    return number_from_field(bytes, len);
}

Value value_from_field(char type, const char* bytes, int len, int dec) {
    if (len < 0) len = 0;
    switch (type) {
    case 'C': return Value::chr(bytes ? std::string(bytes, static_cast<std::size_t>(len)) : std::string(len, ' '));
    case 'N': return Value::number(number_from_field(bytes, len), len, dec);
    case 'D':
        return Value::date(bytes ? date_from_dtos(std::string_view(bytes, static_cast<std::size_t>(len))) : 0);
    case 'L': return Value::logical(bytes && len > 0 && logical_from_field(bytes[0]));
    default: break;
    }
    return Value();
}

}  // namespace xb
