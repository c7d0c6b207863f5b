// The list layout, free of screen and printer: the column slots, the width
// estimate, the column header, data, sums and dash lines, and the page
// engine that puts them on pages with heading, footers and continuation
// pages. The ASCII export builds its lines with the same functions.
//
// Column layout: with record numbers a line begins with the record number
// in 5 characters and 2 blanks ("SATZNR." in the header, 7 blanks in the
// sums line); every column is followed by coldiff blanks before the next.
// The slot of a column is as wide as its printed values: the field length
// for character and numeric fields, 10 for dates, 3 for logicals; header
// names and sums are cut or padded to it, and the width estimate counts it,
// so every column lines up in every line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/print_helpers_rules.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace karteo {

struct ListColumn {
    std::string name;  // the name slot of the field's picker row (upper case)
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

struct LineLayout {
    int coldiff = 3;      // _COLDIFF
    int leftpos = 0;      // _LEFTPOS
    bool recnos = false;  // _DATNR = "J"
};

int slot_width(const ListColumn& c);
// _ZLEN: margin, slots (record numbers count 5), gaps.
int width_estimate(const std::vector<ListColumn>& cols, const LineLayout& l);
// _ZEILFELD, without margin.
std::string header_line(const std::vector<ListColumn>& cols, const LineLayout& l);

// The stored bytes of a numeric field are already what STR(value, length,
// decimals) shows: blanks, an optional minus, digits without a leading
// zero, the point and the decimals, at most 15 digits, not a negative zero.
// value receives the number the bytes stand for.
bool stored_number_is_str(const char* bytes, int length, int decimals, double* value = nullptr);
// The same with the field's sizes worked out once. readable_before: how
// many bytes before the field may be read (a record's fields follow its
// deletion flag), which lets a field be read 16 bytes at a time.
struct NumberShape {
    int length = 0;
    int decimals = 0;
    int point = 0;        // where the point stands (length without decimals)
    bool block = false;   // read as the 16 bytes that end with the field
    unsigned outside = 0; // bits of the block's bytes before the field
    // The block's whole digits and its decimals.
    alignas(16) unsigned char whole_keep[16] = {};
    alignas(16) unsigned char frac_keep[16] = {};
};
NumberShape number_shape(int length, int decimals, int readable_before = 0);
// The number as the units of its last decimal (12.50 gives 1250).
bool stored_number_units(const NumberShape& shape, const char* bytes, std::int64_t& units);
bool stored_number_is_str(const NumberShape& shape, const char* bytes, double* value = nullptr);

// Builds data lines (without margin) into one reusable buffer.
class DataLine {
public:
    DataLine(const std::vector<ListColumn>& cols, const LineLayout& l, const xb::Settings& settings);
    // Starts a line for record recno.
    void begin(long recno);
    // The next column's value; numeric values are added to their sums.
    void add(const xb::Value& v);
    // The next column from the field's stored bytes: the same text as
    // add() of the field's value.
    void add_stored(const char* bytes);
    // Whole lines from a record's bytes: offsets[i] is column i's field
    // offset in the record. Taken once; then each record_line() is the
    // line of one record, valid until the next call.
    void set_offsets(const std::vector<int>& offsets);
    std::string_view record_line(long recno, const char* record);
    const std::string& text() const { return line_; }
    // Each column's sum of the values added so far.
    std::vector<double> sums() const;
    // Length of every data line (they are all alike), without a record
    // number wider than its 5 places.
    int length() const;

private:
    static constexpr std::size_t kRecnoRoom = 24;
    void pad_slot(const ListColumn& c, std::size_t start);
    // Writes the record number to end (at most 20 digits); returns its start.
    static char* recno_text(long recno, char* end);
    // One column of record_line(): where its bytes come from and go.
    struct Stored {
        char type = 'C';
        int from = 0;  // offset in the record
        int to = 0;    // offset in the line's body
        int sum = 0;   // index in sums_
        NumberShape shape;
    };
    const std::vector<ListColumn>& cols_;
    LineLayout layout_;
    const xb::Settings& settings_;
    // Numbers read from stored bytes are summed exactly, in units of
    // their last decimal; the others as values.
    __extension__ typedef __int128 UnitSum;
    std::vector<double> sums_;
    std::vector<UnitSum> unit_sums_;
    std::string line_;
    std::size_t col_ = 0;
    int length_ = 0;
    // record_line(): a record number's room, then the body, whose gaps and
    // date separators stay as written once.
    std::vector<Stored> stored_;
    std::string stored_line_;
    xb::DtocMap dates_;
};

// The sums line (record-number slot blanks, each slot followed by coldiff
// blanks; a sum whose default text is longer than the field is "*"s).
std::string sums_line(const std::vector<ListColumn>& cols, const std::vector<double>& sums,
                      const LineLayout& l);
std::string sum_slot(const ListColumn& c, double sum);

// What the list page engine needs besides the lines.
struct ListPageSetup {
    int xseite = 63;          // _XSEITE: footer row
    bool condensed = false;   // _ZLEN > 80
    std::string schmalein;    // condensed-print sequence, already turned into characters
    std::string schmalaus;    // normal-print sequence
    std::string heading;      // trimmed at both ends; "" for none
    bool headers = false;     // column headers on
    std::string zeilfeld;     // header_line()
    int leftpos = 0;
    std::function<std::string(int page)> footer;
};

// Positioned output of the list, as the list procedure writes it.
class ListPages {
public:
    ListPages(PrintSink& out, ListPageSetup setup);
    // Start of the print: position (0, 0), the condensed sequence when
    // condensed or the heading is 78 characters or longer, the heading and
    // the column headers.
    void begin();
    // One data line (without margin).
    void record(std::string_view line);
    // The dash, sums and dash lines at the end.
    void sums(const std::string& dashes, const std::string& sums);
    // The last footer, the normal-print sequence, EJECT.
    void end();
    int pages() const { return nrseite_; }

private:
    void page_break(bool sums_follow);
    PrintSink& out_;
    ListPageSetup s_;
    std::string margin_;
    int zeile_ = -1;
    int nrseite_ = 0;
};

}  // namespace karteo
