#include "output/list_print_rules.h"

#include <algorithm>
#include <cstring>

#include "ui/layout.h"

namespace karteo {

namespace {

std::string fit(const std::string& s, int width) {
    std::string out = s.substr(0, static_cast<std::size_t>(width));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' '); }

}  // namespace

int slot_width(const ListColumn& c) {
    switch (c.type) {
        case 'D': return 10;
        case 'L': return 3;
        default: return c.length;
    }
}

int width_estimate(const std::vector<ListColumn>& cols, const LineLayout& l) {
    int len = 0, count = 0;
    for (const ListColumn& c : cols) {
        len += slot_width(c);
        ++count;
    }
    if (l.recnos) {
        len += 5;
        ++count;
    }
    return l.leftpos + len + (count - 1) * l.coldiff;
}

std::string header_line(const std::vector<ListColumn>& cols, const LineLayout& l) {
    std::string line = l.recnos ? "SATZNR." : "";
    bool first = !l.recnos;
    for (const ListColumn& c : cols) {
        if (!first) line += blanks(l.coldiff);
        first = false;
        line += fit(c.name, slot_width(c));
    }
    return line;
}

DataLine::DataLine(const std::vector<ListColumn>& cols, const LineLayout& l, const xb::Settings& settings)
    : cols_(cols), layout_(l), settings_(settings), sums_(cols.size(), 0.0) {
    length_ = length();
    line_.reserve(static_cast<std::size_t>(length_) + 32);
}

int DataLine::length() const {
    int n = layout_.recnos ? 7 : 0;
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        if (i > 0 || layout_.recnos) n += layout_.coldiff;
        n += slot_width(cols_[i]);
    }
    return n;
}

void DataLine::begin(long recno) {
    line_.clear();
    col_ = 0;
    if (layout_.recnos) {
        // The number right-aligned in 5 (wider numbers take what they need), 2 blanks.
        char buf[24];
        int n = 0;
        unsigned long v = recno > 0 ? static_cast<unsigned long>(recno) : 0;
        do {
            buf[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        if (n < 5) line_.append(static_cast<std::size_t>(5 - n), ' ');
        while (n > 0) line_ += buf[--n];
        line_ += "  ";
    }
}

void DataLine::add(const xb::Value& v) {
    if (col_ >= cols_.size()) return;
    const ListColumn& c = cols_[col_];
    if (col_ > 0 || layout_.recnos) line_.append(static_cast<std::size_t>(layout_.coldiff), ' ');
    switch (v.type()) {
        case xb::Type::N:
            line_ += xb::format_number(v.number_value(), c.length, c.decimals);
            sums_[col_] += v.number_value();
            break;
        case xb::Type::D: line_ += xb::dtoc(v.julian(), settings_); break;
        case xb::Type::L: line_ += v.logical_value() ? ".T." : ".F."; break;
        case xb::Type::C:
        case xb::Type::M: line_ += v.text(); break;
        case xb::Type::Nil: line_ += blanks(slot_width(c)); break;
    }
    ++col_;
}

bool stored_number_is_str(const char* b, int len, int dec, double* value) {
    int i = 0;
    while (i < len && b[i] == ' ') ++i;
    const bool negative = i < len && b[i] == '-';
    if (negative) ++i;
    const int first = i;
    // Whole digits, then the point and exactly dec decimals; at most 15
    // digits, so the number of units is exact.
    const int point = dec > 0 ? len - dec - 1 : len;
    if (point - first < 1 || point - first + dec > 15) return false;
    if (point - first > 1 && b[first] == '0') return false;
    long long units = 0;
    for (; i < point; ++i) {
        const unsigned d = static_cast<unsigned char>(b[i]) - '0';
        if (d > 9) return false;
        units = units * 10 + d;
    }
    if (dec > 0) {
        if (b[i++] != '.') return false;
        for (; i < len; ++i) {
            const unsigned d = static_cast<unsigned char>(b[i]) - '0';
            if (d > 9) return false;
            units = units * 10 + d;
        }
    }
    if (negative && units == 0) return false;
    if (value) {
        // Both exact, so the quotient is the nearest number to the decimal.
        static const double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        *value = static_cast<double>(negative ? -units : units) / pow10[dec];
    }
    return true;
}

void DataLine::add_record(long recno, const char* record, const std::vector<int>& offsets) {
    // Written straight into the line: every column has a known width (a
    // date at most 10), so the line is sized once and filled by pointer.
    col_ = 0;
    line_.resize(static_cast<std::size_t>(length_) + 32);
    char* p = line_.data();
    if (layout_.recnos) {
        char digits[24];
        int n = 0;
        unsigned long v = recno > 0 ? static_cast<unsigned long>(recno) : 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        for (int k = n; k < 5; ++k) *p++ = ' ';
        while (n > 0) *p++ = digits[--n];
        *p++ = ' ';
        *p++ = ' ';
    }
    const std::size_t gap = static_cast<std::size_t>(layout_.coldiff);
    // Sizes and pointers taken once: the stores below could alias them.
    const std::size_t n = std::min(cols_.size(), offsets.size());
    const ListColumn* cols = cols_.data();
    const int* at = offsets.data();
    double* sums = sums_.data();
    for (std::size_t i = 0; i < n; ++i) {
        const ListColumn& c = cols[i];
        const char* b = record + at[i];
        const std::size_t len = static_cast<std::size_t>(c.length);
        if (i > 0 || layout_.recnos) {
            std::memset(p, ' ', gap);
            p += gap;
        }
        switch (c.type) {
            case 'C':
                std::memcpy(p, b, len);
                p += len;
                break;
            case 'N': {
                double v = 0;
                if (stored_number_is_str(b, c.length, c.decimals, &v)) {
                    std::memcpy(p, b, len);
                } else {
                    v = xb::number_from_field(b, c.length);
                    const std::string text = xb::format_number(v, c.length, c.decimals);
                    std::memcpy(p, text.data(), len);
                }
                p += len;
                sums[i] += v;
                break;
            }
            case 'D': p = xb::put_dtoc_of_dtos(p, std::string_view(b, len), settings_); break;
            case 'L':
                std::memcpy(p, xb::logical_from_field(b[0]) ? ".T." : ".F.", 3);
                p += 3;
                break;
            default:
                std::memset(p, ' ', static_cast<std::size_t>(slot_width(c)));
                p += slot_width(c);
        }
    }
    col_ = cols_.size();
    line_.resize(static_cast<std::size_t>(p - line_.data()));
}

void DataLine::add_stored(const char* bytes) {
    if (col_ >= cols_.size()) return;
    const ListColumn& c = cols_[col_];
    switch (c.type) {
        case 'N':
            if (double v = 0; stored_number_is_str(bytes, c.length, c.decimals, &v)) {
                if (col_ > 0 || layout_.recnos) line_.append(static_cast<std::size_t>(layout_.coldiff), ' ');
                line_.append(bytes, static_cast<std::size_t>(c.length));
                sums_[col_] += v;
                ++col_;
                return;
            }
            break;
        case 'C':
            if (col_ > 0 || layout_.recnos) line_.append(static_cast<std::size_t>(layout_.coldiff), ' ');
            line_.append(bytes, static_cast<std::size_t>(c.length));
            ++col_;
            return;
        case 'D':
            if (col_ > 0 || layout_.recnos) line_.append(static_cast<std::size_t>(layout_.coldiff), ' ');
            xb::append_dtoc_of_dtos(line_, std::string_view(bytes, static_cast<std::size_t>(c.length)), settings_);
            ++col_;
            return;
        case 'L':
            if (col_ > 0 || layout_.recnos) line_.append(static_cast<std::size_t>(layout_.coldiff), ' ');
            line_ += xb::logical_from_field(bytes[0]) ? ".T." : ".F.";
            ++col_;
            return;
        default: break;
    }
    add(xb::value_from_field(c.type, bytes, c.length, c.decimals));
}

std::string sum_slot(const ListColumn& c, double sum) {
    if (c.type != 'N') return blanks(slot_width(c));
    std::string text = xb::format_number(sum, 40, c.decimals);
    std::size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? "" : text.substr(first);
    if (static_cast<int>(text.size()) > c.length) return std::string(static_cast<std::size_t>(c.length), '*');
    return xb::format_number(sum, c.length, c.decimals);
}

std::string sums_line(const std::vector<ListColumn>& cols, const std::vector<double>& sums,
                      const LineLayout& l) {
    std::string line = l.recnos ? blanks(7 + l.coldiff) : "";
    for (std::size_t i = 0; i < cols.size(); ++i) {
        line += sum_slot(cols[i], i < sums.size() ? sums[i] : 0.0);
        line += blanks(l.coldiff);
    }
    return line;
}

ListPages::ListPages(PrintSink& out, ListPageSetup setup)
    : out_(out), s_(std::move(setup)), margin_(blanks(s_.leftpos)) {}

void ListPages::begin() {
    out_.say(0, 0, "");
    zeile_ = -1;
    if (s_.condensed || s_.heading.size() >= 78) out_.send(s_.schmalein);
    if (!s_.heading.empty()) {
        const std::string text = margin_ + s_.heading;
        out_.say(1, center_column(static_cast<int>(text.size())), text);
        zeile_ = 3;
    }
    if (s_.headers) {
        ++zeile_;
        out_.say(zeile_, 0, margin_ + s_.zeilfeld);
        ++zeile_;
    }
}

void ListPages::page_break(bool sums_follow) {
    ++nrseite_;
    out_.say(s_.xseite - 1, 0, "");
    out_.send(s_.schmalein);
    out_.say(s_.xseite, 0, s_.footer ? s_.footer(nrseite_) : "");
    if (!s_.condensed) out_.send(s_.schmalaus);
    zeile_ = 0;
    if (s_.headers) {
        out_.say(0, 0, margin_ + s_.zeilfeld);
        if (!sums_follow) zeile_ = 2;
    }
}

void ListPages::record(const std::string& line) {
    ++zeile_;
    if (zeile_ > s_.xseite - 2) page_break(false);
    // The margin's blanks as the head's move to its column: the same bytes
    // as writing them at column 0, since a record always starts a new row.
    out_.say(zeile_, s_.leftpos, line);
}

void ListPages::sums(const std::string& dashes, const std::string& sums) {
    out_.say(zeile_ + 1, s_.leftpos, dashes);
    if (zeile_ > s_.xseite - 4) page_break(true);
    zeile_ += 2;
    out_.say(zeile_, s_.leftpos, sums);
    ++zeile_;
    out_.say(zeile_, s_.leftpos, dashes);
}

void ListPages::end() {
    if (zeile_ >= 0) {
        ++nrseite_;
        out_.say(s_.xseite - 1, 0, "");
        out_.send(s_.schmalein);
        out_.say(s_.xseite, 0, s_.footer ? s_.footer(nrseite_) : "");
    }
    out_.send(s_.schmalaus);
    out_.eject();
}

}  // namespace karteo
