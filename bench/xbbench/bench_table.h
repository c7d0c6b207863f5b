// The benchmark table: NAME C(30), ORT C(20), BETRAG N(10,2), DATUM D,
// AKTIV L, NR N(6), 76 bytes a record. Record i (1-based) always holds the
// same values: names from a fixed list, ten cities, amounts 0 to 1000,
// dates over thirty years, all drawn from a counter-based hash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/db/workspace.h"
#include "runtime/value/value.h"

namespace xbbench {

inline const std::vector<xb::FieldInfo>& bench_fields() {
    static const std::vector<xb::FieldInfo> f = {{"NAME", 'C', 30, 0, 0}, {"ORT", 'C', 20, 0, 0},
                                                 {"BETRAG", 'N', 10, 2, 0}, {"DATUM", 'D', 8, 0, 0},
                                                 {"AKTIV", 'L', 1, 0, 0},  {"NR", 'N', 6, 0, 0}};
    return f;
}

inline std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct BenchRow {
    std::string name, ort;
    double betrag;
    long datum;
    bool aktiv;
    long nr;
};

inline BenchRow bench_row(std::uint64_t i) {
    static const char* first[] = {"Anna", "Bernd", "Clara", "Dieter", "Eva", "Franz", "Gerda", "Hans",
                                  "Ilse", "Josef", "Karin", "Lukas", "Maria", "Norbert", "Olga", "Paul"};
    static const char* last[] = {"Huber", "Gruber", "Wagner", "Bauer", "Pichler", "Steiner", "Moser",
                                 "Mayer", "Hofer", "Leitner", "Berger", "Fuchs", "Eder", "Fischer",
                                 "Schmid", "Winkler", "Weber", "Schwarz", "Maier", "Schneider"};
    static const char* city[] = {"WIEN", "GRAZ", "LINZ", "SALZBURG", "INNSBRUCK",
                                 "KLAGENFURT", "VILLACH", "WELS", "ST. POELTEN", "DORNBIRN"};
    std::uint64_t h = mix(i), g = mix(h);
    BenchRow r;
    r.name = std::string(last[h % 20]) + ", " + first[(h >> 8) % 16] + " " + std::to_string((h >> 16) % 10000);
    r.ort = city[(h >> 32) % 10];
    r.betrag = static_cast<double>(g % 100001) / 100.0;
    static const long start = xb::julian_from_ymd(1995, 1, 1);
    r.datum = start + static_cast<long>((g >> 20) % 10958);
    r.aktiv = ((g >> 40) & 1) != 0;
    r.nr = static_cast<long>(i % 1000000);
    return r;
}

// The record bytes of row i (76 bytes, not deleted).
inline void bench_record(std::uint64_t i, char* out) {
    BenchRow r = bench_row(i);
    std::memset(out, ' ', 76);
    std::memcpy(out + 1, r.name.data(), std::min<std::size_t>(r.name.size(), 30));
    std::memcpy(out + 31, r.ort.data(), r.ort.size());
    std::string b = xb::format_number(r.betrag, 10, 2);
    std::memcpy(out + 51, b.data(), 10);
    std::string d = xb::date_to_dtos(r.datum);
    std::memcpy(out + 61, d.data(), 8);
    out[69] = r.aktiv ? 'T' : 'F';
    char nr[8];
    std::snprintf(nr, sizeof nr, "%6ld", r.nr);
    std::memcpy(out + 70, nr, 6);
}

// The values of rows 1..4096, made once, so that appending measures the
// engine rather than the making of names.
struct PreparedRow {
    xb::Value name, ort, betrag, datum, aktiv, nr;
};

inline const std::vector<PreparedRow>& prepared_rows() {
    static const std::vector<PreparedRow> rows = [] {
        std::vector<PreparedRow> out;
        for (std::uint64_t i = 1; i <= 4096; ++i) {
            BenchRow r = bench_row(i);
            out.push_back({xb::Value::chr(r.name), xb::Value::chr(r.ort), xb::Value::number(r.betrag, 10, 2),
                           xb::Value::date(r.datum), xb::Value::logical(r.aktiv),
                           xb::Value::number(static_cast<double>(r.nr), 6, 0)});
        }
        return out;
    }();
    return rows;
}

// APPEND BLANK and REPLACE of every field (row i cycles through the
// prepared rows; NR carries i itself).
inline void append_bench_row(xb::WorkArea& a, std::uint64_t i) {
    const PreparedRow& r = prepared_rows()[(i - 1) % 4096];
    a.append_blank();
    a.put(0, r.name);
    a.put(1, r.ort);
    a.put(2, r.betrag);
    a.put(3, r.datum);
    a.put(4, r.aktiv);
    a.put(5, xb::Value::number(static_cast<double>(i % 1000000), 6, 0));
}

}  // namespace xbbench
