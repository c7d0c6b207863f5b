// SORT TO: sorts keys and record numbers, then copies the records once.
//
// Memory grows with the keys only: each selected record contributes its key
// bytes and its record number; past the limit the sorted keys go to
// temporary run files that are merged. The copy then places every record by
// its rank in windows of bounded size, reading the table sequentially once
// per window instead of seeking record by record.
#include <algorithm>
#include <cstring>
#include <queue>
#include <thread>

#include "runtime/db/dbf_table.h"
#include "runtime/db/scan.h"

namespace xb {
namespace {

std::size_t g_sort_limit = 256u << 20;
constexpr std::size_t kWindowBytes = 32u << 20;
constexpr std::uint32_t kNoRank = UINT32_MAX;

unsigned char upper_cp437(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x84: return 0x8E;
        case 0x94: return 0x99;
        case 0x81: return 0x9A;
        case 0x82: return 0x90;
        case 0x86: return 0x8F;
        case 0x91: return 0x92;
        case 0x87: return 0x80;
        case 0xA4: return 0xA5;
        default: return c;
    }
}

struct KeyPart {
    int field;
    FieldInfo info;
    bool descending, case_blind;
    std::size_t width;
};

double field_number(const char* p, int len) {
    std::string s(p, static_cast<std::size_t>(len));
    return std::strtod(s.c_str(), nullptr);
}

void build_key(const std::vector<KeyPart>& parts, const char* rec, unsigned char* out) {
    unsigned char* k = out;
    for (const auto& p : parts) {
        const char* src = rec + p.info.offset;
        switch (p.info.type) {
            case 'C':
                if (p.case_blind) {
                    for (int i = 0; i < p.info.length; ++i) k[i] = upper_cp437(static_cast<unsigned char>(src[i]));
                } else {
                    std::memcpy(k, src, static_cast<std::size_t>(p.info.length));
                }
                break;
            case 'N': {
                double v = field_number(src, p.info.length);
                std::uint64_t bits;
                std::memcpy(&bits, &v, 8);
                bits = (bits & (1ull << 63)) ? ~bits : bits | (1ull << 63);
                for (int i = 0; i < 8; ++i) k[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
                break;
            }
            case 'D': std::memcpy(k, src, 8); break;
            case 'L': k[0] = (src[0] == 'T' || src[0] == 't' || src[0] == 'Y' || src[0] == 'y') ? 1 : 0; break;
        }
        if (p.descending)
            for (std::size_t i = 0; i < p.width; ++i) k[i] = static_cast<unsigned char>(255 - k[i]);
        k += p.width;
    }
}

void put_recno(unsigned char* at, std::uint32_t recno) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(recno >> (24 - 8 * i));
}

std::uint32_t get_recno(const unsigned char* r) {
    return (static_cast<std::uint32_t>(r[0]) << 24) | (static_cast<std::uint32_t>(r[1]) << 16) |
           (static_cast<std::uint32_t>(r[2]) << 8) | r[3];
}

std::uint64_t prefix(const unsigned char* k, std::size_t from, std::size_t width) {
    std::uint64_t p = 0;
    for (std::size_t b = from; b < from + 8; ++b) p = (p << 8) | (b < width ? k[b] : 0);
    return p;
}

// Slots of the keys in sorted order; equal keys keep their slot order.
std::vector<std::uint32_t> sort_keys(const std::vector<unsigned char>& keys, std::size_t width) {
    std::size_t n = keys.size() / width;
    struct Entry {
        std::uint64_t p0, p1, p2;
        std::uint32_t slot;
    };
    std::vector<Entry> idx(n);
    const unsigned char* base = keys.data();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* k = base + i * width;
        idx[i] = {prefix(k, 0, width), prefix(k, 8, width), prefix(k, 16, width), static_cast<std::uint32_t>(i)};
    }
    auto less = [&](const Entry& a, const Entry& b) {
        if (a.p0 != b.p0) return a.p0 < b.p0;
        if (a.p1 != b.p1) return a.p1 < b.p1;
        if (a.p2 != b.p2) return a.p2 < b.p2;
        if (width > 24) {
            const unsigned char* x = base + a.slot * width;
            const unsigned char* y = base + b.slot * width;
            for (std::size_t i = 24; i < width; ++i)
                if (x[i] != y[i]) return x[i] < y[i];
        }
        return a.slot < b.slot;
    };
    // Large sorts use up to four threads: quarters sorted side by side, then
    // merged pairwise. The order is the same as one sort's (the slot breaks
    // every tie).
    unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
    if (n < 200000 || threads < 2) {
        std::sort(idx.begin(), idx.end(), less);
    } else {
        std::size_t parts = threads >= 4 ? 4 : 2;
        std::vector<std::size_t> cut(parts + 1);
        for (std::size_t i = 0; i <= parts; ++i) cut[i] = n * i / parts;
        auto begin = idx.begin();
        std::vector<std::thread> pool;
        for (std::size_t i = 0; i < parts; ++i)
            pool.emplace_back([&, i] { std::sort(begin + static_cast<long>(cut[i]), begin + static_cast<long>(cut[i + 1]), less); });
        for (auto& t : pool) t.join();
        pool.clear();
        if (parts == 4) {
            pool.emplace_back([&] { std::inplace_merge(begin, begin + static_cast<long>(cut[1]), begin + static_cast<long>(cut[2]), less); });
            std::inplace_merge(begin + static_cast<long>(cut[2]), begin + static_cast<long>(cut[3]), begin + static_cast<long>(cut[4]), less);
            pool[0].join();
        }
        std::inplace_merge(begin, begin + static_cast<long>(cut[parts / 2]), idx.end(), less);
    }
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = idx[i].slot;
    return order;
}

// A sorted run on disk, read back in blocks during the merge.
struct Run {
    File file;
    std::string path;
    std::uint64_t size = 0, pos = 0;
    std::vector<unsigned char> buf;
    std::size_t at = 0, have = 0;

    const unsigned char* current(std::size_t width) {
        if (at + width > have) {
            if (pos >= size) return nullptr;
            std::size_t want = std::min<std::uint64_t>(buf.size(), size - pos);
            have = file.read_at(pos, buf.data(), want);
            pos += have;
            at = 0;
            if (have < width) return nullptr;
        }
        return &buf[at];
    }
};

}  // namespace

void set_sort_memory_limit(std::size_t bytes) { g_sort_limit = std::max<std::size_t>(bytes, 4096); }

long WorkArea::sort_to(std::string_view dos_path, const std::vector<SortKey>& keys, const Scope& scope) {
    require_table();
    if (keys.empty()) throw Error(ErrorClass::Misc, "argument error").in("SORT");
    std::string host = ws_.table_path(dos_path);
    for (int i = 1; i <= Workspace::kAreas; ++i)
        if (ws_.area(i).used() && ws_.area(i).host_path() == host) throw db_error("file in use", host);
    std::vector<KeyPart> parts;
    std::size_t width = 0;  // key bytes
    for (const auto& k : keys) {
        int f = field_index(k.field);
        if (f < 0) {
            Error e(ErrorClass::Undefined, "undefined identifier");
            e.name = k.field;
            e.alias = alias_;
            throw e;
        }
        const FieldInfo& fi = field(f);
        if (fi.type == 'M') throw Error(ErrorClass::Expression, "type mismatch").in("SORT");
        std::size_t w = fi.type == 'C' ? static_cast<std::size_t>(fi.length) : fi.type == 'N' ? 8 : fi.type == 'D' ? 8 : 1;
        parts.push_back({f, fi, k.descending, k.case_blind, w});
        width += w;
    }
    table_->flush();

    // 1. Keys of the selected records, in memory or as sorted runs of
    //    key + record number (big-endian, so runs merge stably).
    const std::size_t run_width = width + 4;
    std::vector<unsigned char> chunk;
    std::vector<std::uint32_t> chunk_recnos;
    std::vector<Run> runs;
    std::size_t per_chunk = std::max<std::size_t>(1, g_sort_limit / (width + 28));
    auto spill = [&] {
        std::vector<std::uint32_t> order = sort_keys(chunk, width);
        Run r;
        r.path = host_temp_beside(host);
        r.file = File::create(r.path);
        std::vector<unsigned char> out;
        out.reserve(std::min<std::size_t>(order.size() * run_width, 1u << 20));
        std::uint64_t at = 0;
        for (std::uint32_t slot : order) {
            out.insert(out.end(), &chunk[slot * width], &chunk[slot * width] + width);
            out.resize(out.size() + 4);
            put_recno(&out[out.size() - 4], chunk_recnos[slot]);
            if (out.size() >= (1u << 20)) {
                r.file.write_at(at, out.data(), out.size());
                at += out.size();
                out.clear();
            }
        }
        r.file.write_at(at, out.data(), out.size());
        r.size = at + out.size();
        runs.push_back(std::move(r));
        chunk.clear();
        chunk_recnos.clear();
    };
    struct RunCleanup {
        std::vector<Run>& runs;
        ~RunCleanup() {
            for (auto& r : runs) {
                r.file.close();
                host_remove(r.path);
            }
        }
    } cleanup{runs};
    std::uint32_t selected = 0;
    std::size_t expect = std::min<std::size_t>(table_->count(), per_chunk);
    chunk.reserve(expect * width);
    chunk_recnos.reserve(expect);
    scan(scope, [&] {
        std::size_t at = chunk.size();
        chunk.resize(at + width);
        build_key(parts, record(), &chunk[at]);
        chunk_recnos.push_back(recno_);
        ++selected;
        if (chunk_recnos.size() >= per_chunk) spill();
    });

    // 2. Ranks: rank[recno] = output position.
    std::vector<std::uint32_t> rank(static_cast<std::size_t>(table_->count()) + 1, kNoRank);
    std::uint32_t pos = 0;
    if (runs.empty()) {
        std::vector<std::uint32_t> order = sort_keys(chunk, width);
        for (std::uint32_t slot : order) rank[chunk_recnos[slot]] = pos++;
    } else {
        if (!chunk.empty()) spill();
        std::size_t block = std::max<std::size_t>(run_width * 64, (g_sort_limit / runs.size()) / run_width * run_width);
        block = std::min<std::size_t>(block, (1u << 20) / run_width * run_width + run_width);
        for (auto& r : runs) r.buf.resize(std::max(block, run_width));
        auto greater = [&](std::size_t a, std::size_t b) {
            return std::memcmp(runs[a].current(run_width), runs[b].current(run_width), run_width) > 0;
        };
        std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(greater)> heap(greater);
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i].current(run_width)) heap.push(i);
        while (!heap.empty()) {
            std::size_t i = heap.top();
            heap.pop();
            rank[get_recno(runs[i].current(run_width) + width)] = pos++;
            runs[i].at += run_width;
            if (runs[i].current(run_width)) heap.push(i);
        }
    }
    chunk.clear();
    chunk.shrink_to_fit();
    chunk_recnos.clear();
    chunk_recnos.shrink_to_fit();

    // 3. Copy in rank order, one sequential pass per window of records.
    TableWriter w(host, table_->fields(), table_->code_page());
    std::size_t rl = table_->record_length();
    std::size_t out_rl = w.record_length();
    std::vector<int> memo_fields;
    for (std::size_t i = 0; i < table_->fields().size(); ++i)
        if (table_->fields()[i].type == 'M') memo_fields.push_back(static_cast<int>(i));
    std::uint32_t window = static_cast<std::uint32_t>(std::max<std::size_t>(1, kWindowBytes / rl));
    window = std::min(window, std::max<std::uint32_t>(selected, 1));
    std::vector<char> buf(static_cast<std::size_t>(window) * rl);
    const std::uint32_t span = static_cast<std::uint32_t>(std::max<std::size_t>(1, (1u << 20) / rl));
    std::vector<char> chunk_bytes(static_cast<std::size_t>(span) * rl);
    std::string out(out_rl, ' ');
    for (std::uint32_t start = 0; start < selected; start += window) {
        std::uint32_t end = std::min(selected, start + window);
        for (std::uint32_t first = 1; first <= table_->count(); first += span) {
            std::size_t got = table_->read_span(first, span, chunk_bytes.data());
            for (std::uint32_t i = 0; i < got; ++i) {
                std::uint32_t k = rank[first + i];
                if (k == kNoRank || k < start || k >= end) continue;
                std::memcpy(&buf[static_cast<std::size_t>(k - start) * rl], &chunk_bytes[i * rl], rl);
            }
        }
        for (std::uint32_t k = start; k < end; ++k) {
            const char* rec = &buf[static_cast<std::size_t>(k - start) * rl];
            if (memo_fields.empty() && rl == out_rl) {
                w.add(rec);
                continue;
            }
            std::memcpy(out.data(), rec, std::min(rl, out_rl));
            for (int m : memo_fields) {
                const FieldInfo& f = w.fields()[static_cast<std::size_t>(m)];
                std::string ref = w.put_memo(table_->memo_text(rec, m));
                std::memcpy(out.data() + f.offset, ref.data(), 10);
            }
            w.add(out.data());
        }
    }
    w.commit();
    go_top();
    return static_cast<long>(selected);
}

}  // namespace xb
