// xbbench operations on tables: gen, read, count, list, skip, append, copy,
// sort, pack, zap.
#include <cstdio>
#include <stdexcept>

#include "bench_table.h"
#include "ops.h"
#include "runtime/db/dbf_table.h"

namespace xbbench {
namespace {

// Reads a record count in base 10. The whole argument must be digits after any leading space or
// sign, because the end pointer has to reach the terminator: "250" gives 250, while "250x" and
// "-1" throw.
long parse_count(const std::string& s) {
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (!end || *end || n < 0) throw std::runtime_error("not a record count: " + s);
    return n;
}

// Writes the table through TableWriter without opening a work area, so no append or replace is
// timed here. Rows are numbered from 1 and depend only on their number, so the same N gives the
// same records on every run; the record with i = 1000000 carries NR 0.
std::string gen(Engine& e, const std::vector<std::string>& a) {
    long n = parse_count(a[1]);
    std::string host = e.ws().table_path(a[0]);
    xb::TableWriter w(host, bench_fields(), 0x01);
    char rec[76];
    for (long i = 1; i <= n; ++i) {
        bench_record(static_cast<std::uint64_t>(i), rec);
        w.add(rec);
    }
    w.commit();
    return std::to_string(n);
}

// Reads the file as plain bytes in blocks of up to 1 MiB, with no table layer, as a baseline for
// the scans. total is both the next offset and the result, so a short block simply moves the
// offset by what arrived; a read of zero bytes ends the loop.
std::string read(Engine& e, const std::vector<std::string>& a) {
    std::string host = e.fs().to_host(a[0]);
    xb::File f = xb::File::open(host, xb::OpenMode::Read);
    std::vector<char> buf(1 << 20);
    std::uint64_t total = 0;
    unsigned sum = 0;
    for (;;) {
        std::size_t n = f.read_at(total, buf.data(), buf.size());
        if (!n) break;
        sum += static_cast<unsigned char>(buf[n - 1]);  // touch the bytes
        total += n;
    }
    (void)sum;
    return std::to_string(total);
}

std::string count(Engine& e, const std::vector<std::string>& a) {
    return std::to_string(e.open(a[0]).count(xb::Scope::all(a[1])));
}

// Prints the expression for each matching record and returns how many matched. The text is printed
// ahead of the result line of main, and printing it counts towards the measured time.
std::string list(Engine& e, const std::vector<std::string>& a) {
    xb::WorkArea& w = e.open(a[0]);
    xb::Expression expr = xb::Expression::compile(e, a[1]);
    xb::Scope scope = xb::Scope::all(a.size() > 2 ? a[2] : "");
    std::string out;
    long n = 0;
    // scan-based: the condition is compiled once and evaluated per record
    xb::Expression cond = a.size() > 2 ? xb::Expression::compile(e, a[2]) : xb::Expression();
    for (w.go_top(); !w.eof(); w.skip()) {
        // An empty condition lets every record through. The continue still runs w.skip() in the
        // loop header, so a rejected record does not stall the scan.
        if (!cond.empty() && !cond.eval_logical(e)) continue;
        out += display(expr.eval(e));
        out += '\n';
        ++n;
        // Output is gathered and written once it exceeds 64 KiB, which keeps both the number of
        // writes and the memory small on large tables.
        if (out.size() > (1u << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::to_string(n);
}

std::string skip(Engine& e, const std::vector<std::string>& a) {
    xb::WorkArea& w = e.open(a[0]);
    // The field is looked up once, before the loop, so that the scan measures record moves and
    // field reads, not name lookups.
    int f = w.field_index(a[1]);
    if (f < 0) throw std::runtime_error("no field " + a[1]);
    long n = 0;
    std::size_t bytes = 0;
    xb::Value v;  // one variable, assigned the field on every record
    for (w.go_top(); !w.eof(); w.skip()) {
        w.get(f, v);
        // The sizes are summed so that each value read is used; a value that is not text counts as
        // 1.
        bytes += v.is_text() ? v.text().size() : 1;
        ++n;
    }
    if (bytes == 0 && n) throw std::runtime_error("field read nothing");
    return std::to_string(n);
}

std::string append(Engine& e, const std::vector<std::string>& a) {
    long n = parse_count(a[1]);
    // A name without a dot is tested with .DBF added, and a missing table is created with the
    // benchmark fields before it is opened.
    if (!e.fs().file_exists(std::string(a[0]).find('.') == std::string::npos ? a[0] + ".DBF" : a[0]))
        e.ws().create_table(a[0], bench_fields());
    xb::WorkArea& w = e.open(a[0]);
    // New rows continue the numbering of the table: with 100 records present, the first one
    // appended is row 101, which takes prepared row index 100 and NR 101. The result is the number
    // appended, not the new total.
    std::uint64_t base = w.lastrec();
    for (long i = 1; i <= n; ++i) append_bench_row(w, base + static_cast<std::uint64_t>(i));
    w.flush();
    return std::to_string(n);
}

std::string copy(Engine& e, const std::vector<std::string>& a) {
    return std::to_string(e.open(a[0]).copy_to(a[1], xb::Scope::all(a.size() > 2 ? a[2] : "")));
}

std::string sort(Engine& e, const std::vector<std::string>& a) {
    xb::SortKey k{a[2], false, false};
    if (a.size() > 3) {
        // Flags may be combined, as in "/D/C" or "/DC". A and the slash are accepted without
        // changing anything, so "/D/A" still sorts descending.
        for (char c : a[3]) {
            if (c == 'D' || c == 'd') k.descending = true;
            else if (c == 'C' || c == 'c') k.case_blind = true;
            else if (c != '/' && c != 'A' && c != 'a') throw std::runtime_error("unknown sort flag " + a[3]);
        }
    }
    return std::to_string(e.open(a[0]).sort_to(a[1], {k}, xb::Scope::all()));
}

std::string pack(Engine& e, const std::vector<std::string>& a) {
    xb::WorkArea& w = e.open(a[0]);
    w.pack();
    return std::to_string(w.lastrec());
}

std::string zap(Engine& e, const std::vector<std::string>& a) {
    xb::WorkArea& w = e.open(a[0]);
    w.zap();
    return std::to_string(w.lastrec());
}

// These constructors enter the operations in the registry before main looks one up. The two
// numbers are the least and most arguments; main enforces them, so an operation tests a.size()
// only for its optional last argument.
const Registrar registrations[] = {
    Registrar({"gen", "FILE N", 2, 2, gen}),
    Registrar({"read", "FILE", 1, 1, read}),
    Registrar({"count", "FILE EXPR", 2, 2, count}),
    Registrar({"list", "FILE EXPR [COND]", 2, 3, list}),
    Registrar({"skip", "FILE FIELD", 2, 2, skip}),
    Registrar({"append", "FILE N", 2, 2, append}),
    Registrar({"copy", "FILE OUT [COND]", 2, 3, copy}),
    Registrar({"sort", "FILE OUT FIELD [/A|/D|/C]", 3, 4, sort}),
    Registrar({"pack", "FILE", 1, 1, pack}),
    Registrar({"zap", "FILE", 1, 1, zap}),
};

}  // namespace
}  // namespace xbbench
