#include "runtime/value/value.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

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
    if (dec < 0) dec = (n == std::floor(n) || !std::isfinite(n)) ? 0 : 2;
    if (len < 0) len = dec > 0 ? 10 + 1 + dec : 10;
    v.len_ = len;
    v.dec_ = dec;
    return v;
}

Value Value::date(long julian) {
    Value v;
    v.type_ = Type::D;
    v.num_ = static_cast<double>(julian < 0 ? 0 : julian);
    return v;
}

Value Value::logical(bool b) {
    Value v;
    v.type_ = Type::L;
    v.num_ = b ? 1 : 0;
    return v;
}

long julian_from_ymd(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return 0;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int dim = days[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > dim) return 0;
    long a = (14 - m) / 12;
    long yy = y + 4800 - a;
    long mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void ymd_from_julian(long j, int& year, int& month, int& day) {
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

double round_half_away(double v, int dec) {
    if (!std::isfinite(v)) return v;
    double p = std::pow(10.0, dec);
    double x = v * p;
    // Binary fractions such as 1.005 land just below the half; nudge them.
    x += std::copysign(std::fabs(x) * 8 * DBL_EPSILON, x);
    return std::round(x) / p;
}

std::string format_number(double v, int len, int dec) {
    if (len <= 0) return "";
    if (dec < 0) dec = 0;
    if (!std::isfinite(v)) return std::string(len, '*');
    double r = round_half_away(v, dec);
    if (r == 0) r = 0;  // no "-0.00"
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, r);
    if (n < 0 || n > len) return std::string(len, '*');
    return std::string(buf, n);
}

}  // namespace xb
