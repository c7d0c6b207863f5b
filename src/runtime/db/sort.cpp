// SORT TO: sorts keys and record numbers, then copies the records once.
//
// Memory grows with the keys only: each selected record contributes its key
// bytes and its record number; past the limit the sorted keys go to
// temporary run files that are merged. The copy then places every record by
// its rank in windows of bounded size, reading the table sequentially once
// per window instead of seeking record by record.
#include <algorithm>
#include <bit>
#include <cstring>
#include <queue>

#include "runtime/db/dbf_table.h"
#include "runtime/db/key_chunk.h"
#include "runtime/db/scan.h"
#include "runtime/os/processors.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

std::size_t g_sort_limit = 256u << 20;
constexpr std::size_t kWindowBytes = 32u << 20;
constexpr std::uint32_t kNoRank = UINT32_MAX;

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
                    for (int i = 0; i < p.info.length; ++i) k[i] = cp437_upper(static_cast<unsigned char>(src[i]));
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
    KeyChunk chunk(width);
    std::vector<Run> runs;
    std::size_t per_chunk = std::max<std::size_t>(1, g_sort_limit / KeyChunk::bytes_per_key(width));
    std::vector<unsigned char> key(width);
    auto spill = [&] {
        chunk.sort(sort_threads());
        Run r;
        r.path = host_temp_beside(host);
        r.file = File::create(r.path);
        std::vector<unsigned char> out;
        out.reserve(std::min<std::size_t>(chunk.size() * run_width, 1u << 20));
        std::uint64_t at = 0;
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            chunk.key(i, key.data());
            out.insert(out.end(), key.begin(), key.end());
            out.resize(out.size() + 4);
            put_recno(&out[out.size() - 4], chunk.recno(i));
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
    chunk.reserve(std::min<std::size_t>(table_->count(), per_chunk));
    scan(scope, [&] {
        build_key(parts, record(), key.data());
        chunk.add(key.data(), recno_);
        ++selected;
        if (chunk.size() >= per_chunk) spill();
    });

    // 2. Ranks: rank[recno] = output position.
    if (runs.empty()) chunk.sort(sort_threads());  // before rank exists: the peak is the sort's
    std::vector<std::uint32_t> rank(static_cast<std::size_t>(table_->count()) + 1, kNoRank);
    std::uint32_t pos = 0;
    if (runs.empty()) {
        for (std::size_t i = 0; i < chunk.size(); ++i) rank[chunk.recno(i)] = pos++;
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
