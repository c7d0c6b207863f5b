/*
 * Turns values into display text under a picture, and typed date text back into a day number. A
 * picture string is first split by parse() into function flags and a template; transform() then
 * chooses the formatting by the value's type. Numbers are formatted to the width the template
 * offers and then dealt out over its positions, while text is matched with the template index by
 * index. The date helpers take their field order and separator from the settings instead of a
 * picture.
 */
#include "runtime/forms/picture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace xb {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Placeholders of a numeric template that take a digit or the point.
bool numeric_slot(char t) { return t == '9' || t == '#' || t == '.'; }

std::string upper_text(std::string s) {
    // The cast to unsigned char keeps codes from 0x80 up from turning negative where char is
    // signed.
    for (auto& c : s) c = static_cast<char>(cp437_upper(static_cast<unsigned char>(c)));
    return s;
}

std::string transform_number(const Value& v, const Picture& p) {
    double n = v.number_value();
    if (p.tmpl.empty()) {
        // A value without a length of its own is formatted 10 wide.
        std::string s = format_number(n, v.length() > 0 ? v.length() : 10, v.decimals());
        if (p.left_align) {
            auto first = s.find_first_not_of(' ');
            // Leading blanks move to the end, so the width stays the same: "   42" becomes "42
            // ".
            if (first != std::string::npos && first > 0) s = s.substr(first) + std::string(first, ' ');
        }
        return s;
    }
    // "999,999.99" gives width 9 and 2 decimals: the point takes a position, the comma does not.
    // 1234.5 is then formatted as "  1234.50" and comes out as "  1,234.50".
    int width = 0, decimals = 0;
    bool after_point = false;
    for (char t : p.tmpl) {
        if (!numeric_slot(t)) continue;
        ++width;
        if (t == '.') after_point = true;
        else if (after_point) ++decimals;
    }
    std::string digits = format_number(n, width, decimals);
    if (p.left_align) {
        auto first = digits.find_first_not_of(' ');
        if (first != std::string::npos && first > 0)
            digits = digits.substr(first) + std::string(first, ' ');
    }
    // A leading star marks a number that did not fit; the commas then become stars too, for an
    // unbroken row.
    bool overflow = !digits.empty() && digits[0] == '*';
    std::string out;
    std::size_t next = 0;
    for (char t : p.tmpl) {
        if (numeric_slot(t)) {
            out += next < digits.size() ? digits[next++] : ' ';
        } else if (t == ',') {
            // A comma appears only after a digit; 12.5 under "999,999.99" has a blank there.
            if (overflow) out += '*';
            else out += (!out.empty() && is_digit(out.back())) ? ',' : ' ';
        } else {
            out += t;
        }
    }
    return out;
}

std::string transform_logical(bool b, const Picture& p) {
    // The template only selects the pair of letters; the result is one character whatever its
    // length.
    bool yes_no = p.tmpl.find('Y') != std::string::npos || p.tmpl.find('y') != std::string::npos;
    if (yes_no) return b ? "Y" : "N";
    return b ? "T" : "F";
}

std::string transform_text(const std::string& text, const Picture& p) {
    std::string s = p.upper ? upper_text(text) : text;
    if (p.tmpl.empty()) return s;
    // The result is as long as the template, with text cut or padded to fit. A literal replaces
    // the character at its own index and does not push it on: "12345" under "999-99" gives "123-5
    // ", while "123-45" stays whole.
    std::string out;
    out.reserve(p.tmpl.size());
    for (std::size_t i = 0; i < p.tmpl.size(); ++i) {
        char t = p.tmpl[i];
        char c = i < s.size() ? s[i] : ' ';
        switch (t) {
            case '!': out += static_cast<char>(cp437_upper(static_cast<unsigned char>(c))); break;
            case '9': case '#': case 'X': case 'x': case 'A': case 'a': case 'N': case 'n':
            case 'L': case 'l': case 'Y': case 'y':
                out += c;
                break;
            default: out += t; break;
        }
    }
    return out;
}

}  // namespace

Picture Picture::parse(std::string_view text) {
    Picture p;
    std::size_t i = 0;
    if (!text.empty() && text[0] == '@') {
        ++i;
        while (i < text.size() && text[i] != ' ') {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
            ++i;
            switch (c) {
                case '!': p.upper = true; break;
                case 'K': p.clear_first = true; break;
                case 'B': p.left_align = true; break;
                case 'D': p.date = true; break;
                case 'S': {
                    int n = 0;
                    while (i < text.size() && is_digit(text[i])) n = n * 10 + (text[i++] - '0');
                    // A count outside 1 to 1000 leaves scroll at its default of 0.
                    if (n > 0 && n <= 1000) p.scroll = n;
                    break;
                }
                default: break;  // '@' of a second group and unknown letters
            }
        }
        if (i < text.size() && text[i] == ' ') ++i;
    }
    // Without a leading "@" the whole text is the template; after functions it starts behind the
    // one blank that ends them.
    p.tmpl = std::string(text.substr(i));
    return p;
}

std::string transform(const Value& value, const Picture& picture, const Settings& settings) {
    switch (value.type()) {
        case Type::C:
        case Type::M: return transform_text(value.text(), picture);
        case Type::N: return transform_number(value, picture);
        case Type::D: return dtoc(value.julian(), settings);
        case Type::L: return transform_logical(value.logical_value(), picture);
        case Type::Nil: return "NIL";
    }
    return "";
}

std::string transform(const Value& value, std::string_view picture, const Settings& settings) {
    return transform(value, Picture::parse(picture), settings);
}

std::string get_pic(char field_type, int length, int decimals, const Value& value) {
    switch (std::toupper(static_cast<unsigned char>(field_type))) {
        // Length 200 gives "@KS78", and length 0 gives "@KS1".
        case 'C': return "@KS" + std::to_string(std::clamp(length, 1, 78));
        case 'N': {
            double n = value.type() == Type::N ? value.number_value() : 0;
            std::string s = format_number(n, length, decimals);
            std::string pic;
            // Blanks and a sign become nines as well, which keeps the full field width: 3.5 with
            // length 6 and 2 decimals gives "999.99".
            for (char c : s) pic += c == '.' ? '.' : '9';
            return pic;
        }
        default: return "";
    }
}

// ---- dates ----------------------------------------------------------------


std::string date_template(const Settings& settings) {
    DateLayout sh = date_layout(settings.date_format);
    std::string out;
    for (int k = 0; k < 3; ++k) {
        if (k) out += sh.separator;
        out += (sh.order[k] == 'y' && settings.century) ? "9999" : "99";
    }
    return out;
}

long date_from_text(std::string_view text, const Settings& settings, bool& valid) {
    valid = true;
    DateLayout sh = date_layout(settings.date_format);
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    bool any = false;
    for (char c : text) {
        if (is_digit(c)) {
            // Digits after a third separator are ignored.
            if (k < 3) {
                parts[k] = parts[k] * 10 + (c - '0');
                ++digits[k];
            }
            any = true;
        } else if (c == ' ') {
            continue;
        } else {
            // Any other character separates, whichever the settings use, so "24/12/99" reads like
            // "24.12.99".
            ++k;
        }
    }
    if (!any) return 0;
    int d = 0, m = 0, y = 0, ydigits = 0;
    for (int i = 0; i < 3; ++i) {
        switch (sh.order[i]) {
            case 'd': d = parts[i]; break;
            case 'm': m = parts[i]; break;
            default: y = parts[i]; ydigits = digits[i]; break;
        }
    }
    // A year of up to two digits falls in the hundred years from the epoch: with 1950, 50 becomes
    // 1950 and 49 becomes 2049. A missing year counts as 0 and gives 2000.
    if (ydigits <= 2) {
        int base = settings.epoch;
        int candidate = base - base % 100 + y;
        if (candidate < base) candidate += 100;
        y = candidate;
    }
    long j = julian_from_ymd(y, m, d);
    if (j == 0) valid = false;
    return j;
}

// ---- characters -----------------------------------------------------------

bool picture_letter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    // CP437 has currency signs, not letters, at 0x9B to 0x9F.
    if (c >= 0x80 && c <= 0xA5) return c != 0x9B && c != 0x9C && c != 0x9D && c != 0x9E && c != 0x9F;
    return c == 0xE1;  // ß
}

}  // namespace xb
