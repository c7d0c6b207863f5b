/*
 * Builds list lines from records and sets them on pages. A DataLine works in one of two ways:
 * begin and then one add or add_stored per column, or set_offsets once and then record_line for
 * each record, which rewrites a prepared line in place. Both ways feed the column totals that sums
 * returns. Stored numbers are copied as they stand when their bytes already have the printed form,
 * and formatted anew otherwise. ListPages takes the finished lines between begin and end and keeps
 * the current row in zeile_.
 */
#include "output/list_print_rules.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ui/layout.h"

namespace karteo {

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A name longer than its slot is cut: LAGERORT over a field of length 5 becomes LAGER.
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

// Example: margin 2, lengths 30, 10 and 8, gap 3 give 2 + 48 + 2 * 3 = 56. Record numbers add 5
// and one more gap.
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

// SATZNR. is 7 characters wide, like the 5 digits and 2 blanks that begin writes, so names stand
// over their values.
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
    : cols_(cols), layout_(l), settings_(settings), sums_(cols.size(), 0.0), unit_sums_(cols.size(), 0) {
    length_ = length();
    line_.reserve(static_cast<std::size_t>(length_) + 32);
}

// Adds up two counts per column: sums_ for numbers that were formatted, unit_sums_ for stored
// numbers kept as whole units. 12345 units at 2 decimals add 123.45.
std::vector<double> DataLine::sums() const {
    std::vector<double> totals = sums_;
    for (std::size_t i = 0; i < cols_.size(); ++i)
        if (unit_sums_[i] != 0)
            totals[i] += static_cast<double>(unit_sums_[i]) / kPow10[std::clamp(cols_[i].decimals, 0, 15)];
    return totals;
}

int DataLine::length() const {
    int n = layout_.recnos ? 7 : 0;
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        if (i > 0 || layout_.recnos) n += layout_.coldiff;
        n += slot_width(cols_[i]);
    }
    return n;
}

void DataLine::pad_slot(const ListColumn& c, std::size_t start) {
    // A date without century is shorter than its slot.
    const std::size_t end = start + static_cast<std::size_t>(slot_width(c));
    if (line_.size() < end) line_.resize(end, ' ');
}

// Writes backwards from end and returns the first character, so the caller must leave enough room
// before end. The do loop gives 0 one digit.
char* DataLine::recno_text(long recno, char* end) {
    // Right-aligned in 5; wider numbers take what they need.
    char* p = end;
    unsigned long v = recno > 0 ? static_cast<unsigned long>(recno) : 0;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (p > end - 5) *--p = ' ';
    return p;
}

void DataLine::begin(long recno) {
    line_.clear();
    col_ = 0;
    if (layout_.recnos) {
        char buf[kRecnoRoom];
        char* const end = buf + sizeof buf;
        line_.append(recno_text(recno, end), end);
        line_ += "  ";
    }
}

// Appends the next column and moves col_ on. Values beyond the last column are ignored, and Nil
// fills its slot with blanks so later columns stay aligned.
void DataLine::add(const xb::Value& v) {
    if (col_ >= cols_.size()) return;
    const ListColumn& c = cols_[col_];
    if (col_ > 0 || layout_.recnos) line_.append(static_cast<std::size_t>(layout_.coldiff), ' ');
    const std::size_t start = line_.size();
    switch (v.type()) {
        case xb::Type::N:
            line_ += xb::format_number(v.number_value(), c.length, c.decimals);
            sums_[col_] += v.number_value();
            break;
        case xb::Type::D:
            line_ += xb::dtoc(v.julian(), settings_);
            pad_slot(c, start);
            break;
        case xb::Type::L: line_ += v.logical_value() ? ".T." : ".F."; break;
        case xb::Type::C:
        case xb::Type::M: line_ += v.text(); break;
        case xb::Type::Nil: line_ += blanks(slot_width(c)); break;
    }
    ++col_;
}

namespace {

double units_value(std::int64_t units, int decimals) {
    // Both exact, so the quotient is the nearest number to the decimal.
    return static_cast<double>(units) / kPow10[std::clamp(decimals, 0, 15)];
}

// Fields the 16-byte blocks below do not cover: byte by byte.
bool scalar_number_units(const char* b, int len, int dec, std::int64_t& out) {
    // Accepts just the form STR writes. At length 6 with 2 decimals, "  1.50" gives 150 units;
    // "001.50", "   .50" and " -0.00" are refused, and the caller formats the value instead.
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
    std::int64_t units = 0;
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
    out = negative ? -units : units;
    return true;
}

std::uint64_t low_bits(int n) { return n <= 0 ? 0 : n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

#if defined(__SSE2__)
constexpr bool kBlocks = true;

// The 16 bytes of a block: bit i of the masks is byte i, byte 15 the
// field's last.
bool block_number_units(const NumberShape& s, const char* b, std::int64_t& units) {
    const int len = s.length, dec = s.decimals;
    // Loads the 16 bytes that end with the field. For a shorter field this reaches into the bytes
    // before it, which number_shape has checked to be readable.
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + len - 16));
    const __m128i t = _mm_sub_epi8(w, _mm_set1_epi8('0'));
    // SSE2 has no unsigned byte comparison; t is at most 9 exactly when the smaller of t and 9 is
    // t.
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t);
    const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(is_digit)) & ~s.outside;
    // Bytes before the field count as blanks and not as digits, so a neighbouring field cannot
    // join the number.
    const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8(' ')))) | s.outside;
    const unsigned frac = 0xFFFFu & ~static_cast<unsigned>(low_bits(16 - dec));
    if ((digits & frac) != frac) return false;
    if (dec > 0 && b[s.point] != '.') return false;
    // The whole digits, down from the point; then a minus or a blank.
    const int top = 15 - dec - (dec > 0 ? 1 : 0);
    // The shift brings byte top to bit 31, so counting leading ones counts digits leftwards from
    // the point. For "  1.50" top is 12 and whole is 1.
    const int whole = std::countl_one(digits << (31 - top));
    if (whole < 1 || whole + dec > 15) return false;
    const int sign = top - whole;  // the byte before the whole digits
    const int before = len - 16;   // field index of byte 0
    if (whole > 1 && b[sign + 1 + before] == '0') return false;
    // When digits fill the field from its first byte, sign + before is -1 and there is no byte to
    // test for a minus.
    const bool negative = sign + before >= 0 && b[sign + before] == '-';
    const unsigned lead = static_cast<unsigned>(low_bits(sign + 1 - (negative ? 1 : 0)));
    if ((blanks & lead) != lead) return false;
    // The digits side by side without the point, then eight at a time:
    // pairs, fours, eights.
    const __m128i d = _mm_and_si128(t, is_digit);
    // The masks need 16-byte alignment for this load. Moving the whole digits up one byte covers
    // the point: 1.50 becomes 150 at bytes 13 to 15.
    __m128i joined = _mm_and_si128(d, _mm_load_si128(reinterpret_cast<const __m128i*>(s.whole_keep)));
    if (dec > 0)
        joined = _mm_or_si128(_mm_slli_si128(joined, 1),
                              _mm_and_si128(d, _mm_load_si128(reinterpret_cast<const __m128i*>(s.frac_keep))));
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set1_epi32(0x0001000A);  // 10, 1 in each pair of 16-bit lanes
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(joined, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(joined, zero), tens));
    // Weights 100 and 1, then 10000 and 1. A group of four is at most 9999, so packing it to
    // signed 16 bits loses nothing.
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si32(eights));
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    const std::uint64_t n = high * 100000000ull + low;
    if (negative && n == 0) return false;
    units = negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
    return true;
}
#else
constexpr bool kBlocks = false;

bool block_number_units(const NumberShape& s, const char* b, std::int64_t& units) {
    return scalar_number_units(b, s.length, s.decimals, units);
}
#endif

}  // namespace

// readable_before tells how many bytes ahead of the field may be read. A field of length 10 needs
// 6: at offset 3 it is read byte by byte, at offset 6 it can be a block.
NumberShape number_shape(int length, int decimals, int readable_before) {
    NumberShape s;
    s.length = length;
    s.decimals = decimals;
    s.point = decimals > 0 ? length - decimals - 1 : length;
    s.block = kBlocks && length >= 1 && length <= 16 && decimals >= 0 && s.point >= 1 &&
              readable_before >= 16 - length;
    if (!s.block) return s;
    const int first = 16 - length, point = first + s.point;
    s.outside = static_cast<unsigned>(low_bits(first));
    // Length 6 with 2 decimals fills bytes 10 to 15: whole_keep marks 10 to 12, frac_keep 14 and
    // 15, and the point at 13 is in neither.
    for (int i = first; i < 16; ++i) {
        if (i < point) s.whole_keep[i] = 0xFF;
        if (i > point) s.frac_keep[i] = 0xFF;
    }
    return s;
}

bool stored_number_units(const NumberShape& s, const char* b, std::int64_t& units) {
    if (!s.block) return scalar_number_units(b, s.length, s.decimals, units);
    return block_number_units(s, b, units);
}

bool stored_number_is_str(const NumberShape& s, const char* b, double* value) {
    std::int64_t units = 0;
    if (!stored_number_units(s, b, units)) return false;
    if (value) *value = units_value(units, s.decimals);
    return true;
}

bool stored_number_is_str(const char* b, int len, int dec, double* value) {
    return stored_number_is_str(number_shape(len, dec), b, value);
}

// Prepares record_line. offsets holds each column's place in the record, in column order; a column
// without an offset stays blank.
void DataLine::set_offsets(const std::vector<int>& offsets) {
    dates_ = xb::dtoc_map(settings_);
    stored_.clear();
    // The body: every column at its place, the gaps blank, the date
    // separators written once.
    std::string body(static_cast<std::size_t>(length() - (layout_.recnos ? 7 : 0)), ' ');
    int to = 0;
    const std::size_t n = std::min(cols_.size(), offsets.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ListColumn& c = cols_[i];
        if (i > 0 || layout_.recnos) to += layout_.coldiff;
        Stored op;
        op.type = c.type;
        op.from = offsets[i];
        op.to = to;
        op.sum = static_cast<int>(i);
        op.shape = number_shape(c.length, c.decimals, op.from);
        if (c.type == 'D')
            for (int k = 0; k < dates_.width; ++k)
                if (dates_.from[k] < 0) body[static_cast<std::size_t>(to + k)] = dates_.separator;
        // A date field too short for its digits shows the empty date.
        const bool date_digits = c.type != 'D' || c.length >= 8;
        if ((c.type == 'C' || c.type == 'N' || c.type == 'D' || c.type == 'L') && date_digits) stored_.push_back(op);
        to += slot_width(c);
    }
    // The blanks in front let a record number grow to the left without moving the body.
    stored_line_ = std::string(kRecnoRoom, ' ') + body;
    // Marks the line as full, so add and add_stored do nothing until the next begin.
    col_ = cols_.size();
}

// Overwrites the prepared line and returns a view into it, valid until the next call. Each
// operation refills its whole slot, so nothing of the previous record remains.
std::string_view DataLine::record_line(long recno, const char* record) {
    char* body = stored_line_.data() + kRecnoRoom;
    double* sums = sums_.data();
    UnitSum* unit_sums = unit_sums_.data();
    for (const Stored& op : stored_) {
        const char* b = record + op.from;
        char* to = body + op.to;
        switch (op.type) {
            case 'C': std::memcpy(to, b, static_cast<std::size_t>(op.shape.length)); break;
            case 'N': {
                std::int64_t units = 0;
                if (stored_number_units(op.shape, b, units)) {
                    std::memcpy(to, b, static_cast<std::size_t>(op.shape.length));
                    // Summed as integers, so ten times 0.10 is exactly 100 units without rounding
                    // drift.
                    unit_sums[op.sum] += units;
                } else {
                    const double v = xb::number_from_field(b, op.shape.length);
                    const std::string text = xb::format_number(v, op.shape.length, op.shape.decimals);
                    std::memcpy(to, text.data(), static_cast<std::size_t>(op.shape.length));
                    sums[op.sum] += v;
                }
                break;
            }
            case 'D':
                // from maps each shown character to its byte in the stored YYYYMMDD: with the day
                // first, character 0 reads byte 6. Other contents blank the digits, so an older
                // date cannot show through.
                if (xb::dtos_is_date(b)) {
                    for (int k = 0; k < dates_.width; ++k)
                        if (dates_.from[k] >= 0) to[k] = b[dates_.from[k]];
                } else {
                    for (int k = 0; k < dates_.width; ++k)
                        if (dates_.from[k] >= 0) to[k] = ' ';
                }
                break;
            case 'L': std::memcpy(to, xb::logical_from_field(b[0]) ? ".T." : ".F.", 3); break;
            default: break;
        }
    }
    if (!layout_.recnos) return std::string_view(body, stored_line_.size() - kRecnoRoom);
    // The number, then the 2 blanks the body's room keeps.
    char* const start = recno_text(recno, body - 2);
    return std::string_view(start, static_cast<std::size_t>(stored_line_.data() + stored_line_.size() - start));
}

void DataLine::add_stored(const char* bytes) {
    if (col_ >= cols_.size()) return;
    const ListColumn& c = cols_[col_];
    switch (c.type) {
        case 'N':
            // The gap is written only once the bytes are accepted, because the fallback to add at
            // the end writes its own.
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
            {
                const std::size_t start = line_.size();
                xb::append_dtoc_of_dtos(line_, std::string_view(bytes, static_cast<std::size_t>(c.length)), settings_);
                pad_slot(c, start);
            }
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

// Formats in 40 characters first to learn the true width. At length 5 with 2 decimals 12.50 fits,
// while 1234.50 needs 7 and gives *****.
std::string sum_slot(const ListColumn& c, double sum) {
    if (c.type != 'N') return blanks(slot_width(c));
    std::string text = xb::format_number(sum, 40, c.decimals);
    std::size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? "" : text.substr(first);
    if (static_cast<int>(text.size()) > c.length) return std::string(static_cast<std::size_t>(c.length), '*');
    return xb::format_number(sum, c.length, c.decimals);
}

// The leading blanks match the record number and its gap, so sums stand under their columns; a
// missing sum counts as 0.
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
    // zeile_ is the last row used, -1 for none. With a heading and column names the names go to
    // row 4 and the first record to row 6; with neither the first record takes row 0.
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

// The footer goes out in condensed type, and normal type returns unless the whole list is
// condensed. sums_follow leaves zeile_ at 0 because sums itself adds 2, which keeps row 1 free
// below the names.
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

void ListPages::record(std::string_view line) {
    ++zeile_;
    // With xseite 63 the last record row is 61; a record due on 62 moves to the next page.
    if (zeile_ > s_.xseite - 2) page_break(false);
    // The margin's blanks as the head's move to its column: the same bytes
    // as writing them at column 0, since a record always starts a new row.
    out_.say(zeile_, s_.leftpos, line);
}

void ListPages::sums(const std::string& dashes, const std::string& sums) {
    // The upper dashes stay with the last record. With xseite 63, a last record on row 59 keeps
    // all three lines, on 60 to 62; from row 60 on, the sum and lower dashes move.
    out_.say(zeile_ + 1, s_.leftpos, dashes);
    if (zeile_ > s_.xseite - 4) page_break(true);
    zeile_ += 2;
    out_.say(zeile_, s_.leftpos, sums);
    ++zeile_;
    out_.say(zeile_, s_.leftpos, dashes);
}

void ListPages::end() {
    // Still -1 when no heading, names or record was set, so no footer is printed for an empty
    // page.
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
