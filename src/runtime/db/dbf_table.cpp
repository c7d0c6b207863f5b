#include "runtime/db/dbf_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "runtime/os/fault.h"

namespace xb {
namespace {

constexpr std::size_t kSmallPageBytes = 4096;
constexpr std::uint32_t kSmallPerPage = 32;  // a large page: 32 small ones, about 128 KB
constexpr std::size_t kCachePages = 16;
constexpr std::uint32_t kAppendPerPage = 4;  // a page for appending: 4 large ones, about 512 KB
constexpr std::size_t kWriterBuffer = 256 * 1024;
constexpr std::uint64_t kWritebackBytes = 4u << 20;

std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

long today() {
    time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return julian_from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void put_date(char* p, long julian) {
    int y = 1900, m = 1, d = 1;
    if (julian > 0) ymd_from_julian(julian, y, m, d);
    p[0] = static_cast<char>(std::clamp(y - 1900, 0, 255));
    p[1] = static_cast<char>(m);
    p[2] = static_cast<char>(d);
}

// Parses a numeric field; blanks read as 0. Fast path for plain digits.
double parse_number(const char* p, int len) {
    int i = 0;
    while (i < len && p[i] == ' ') ++i;
    if (i == len) return 0;
    bool neg = false;
    if (p[i] == '-') {
        neg = true;
        ++i;
    } else if (p[i] == '+') {
        ++i;
    }
    double v = 0;
    int frac_digits = 0;
    bool in_frac = false;
    for (; i < len; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            if (in_frac) ++frac_digits;
        } else if (c == '.' && !in_frac) {
            in_frac = true;
        } else if (c == ' ') {
            break;
        } else if (c == 'e' || c == 'E') {
            std::string rest(p, static_cast<std::size_t>(len));
            return std::strtod(rest.c_str(), nullptr);
        } else {
            break;
        }
    }
    static const double pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                   1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    if (frac_digits) v /= frac_digits <= 20 ? pow10[frac_digits] : 1e20;
    return neg ? -v : v;
}

bool valid_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// True when the 32 bytes at d look like a field descriptor the reader
// would accept (a name, a known type, a length that fits it).
bool plausible_descriptor(const unsigned char* d) {
    // A name of name characters, NUL-padded: record bytes rarely look so.
    int k = 0;
    for (; k < 11 && d[k]; ++k) {
        char c = static_cast<char>(d[k]);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!valid_name_char(c)) return false;
    }
    if (k == 0) return false;
    for (; k < 11; ++k)
        if (d[k]) return false;
    char type = static_cast<char>(d[11]);
    if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
    switch (type) {
        case 'C': return d[16] > 0;
        case 'N': case 'F': return d[16] > 0 && d[16] <= 20 && d[17] < d[16];
        case 'D': return d[16] == 8;
        case 'L': return d[16] == 1;
        case 'M': return d[16] == 10;
        default: return false;
    }
}

// The header length must be where the field list ends: a length short of
// it would put the first records over the last descriptors (and a write of
// the first record into the header), a length past it that skips anything
// but padding would shift every record. end is where the descriptors read
// end (at the 0x0D, or where the header length cut them off); hdr holds the
// header's hl bytes. What formats.md reads leniently passes: the 0x0D
// followed by NUL padding, and a missing 0x0D with the data at hl.
bool header_length_fits(const File& f, const std::vector<unsigned char>& hdr, std::size_t hl, std::size_t end) {
    if (end < hl && hdr[end] == 0x0D) {
        for (std::size_t i = end + 1; i < hl; ++i)
            if (hdr[i] != 0) return false;
        return true;
    }
    // No 0x0D inside the header: a descriptor going on past its end means
    // the length is short of the field list.
    unsigned char d[32];
    if (f.read_at(end, d, sizeof d) == sizeof d && plausible_descriptor(d)) return false;
    return true;
}

}  // namespace

Error db_error(std::string message, std::string context) {
    Error e(ErrorClass::Database, std::move(message));
    e.context = std::move(context);
    return e;
}

// ---- memo file ---------------------------------------------------------------

MemoFile::MemoFile(File f) : file_(std::move(f)) {
    unsigned char h[4] = {0, 0, 0, 0};
    if (file_.read_at(0, h, 4) == 4) next_free_ = get32(h);
    std::uint64_t blocks = (file_.size() + 511) / 512;
    // A next-free pointer behind the file's end or inside the header is
    // repaired on the next write: new texts go past everything present.
    if (next_free_ < 1 || next_free_ < blocks) {
        if (next_free_ < blocks) next_free_ = static_cast<std::uint32_t>(std::max<std::uint64_t>(blocks, 1));
        header_dirty_ = true;
    }
    settle_next_free();
}

std::unique_ptr<MemoFile> MemoFile::open(const std::string& host_path, bool writable) {
    int err = 0;
    File f = File::try_open(host_path, writable ? OpenMode::ReadWrite : OpenMode::Read, &err);
    if (!f.is_open()) {
        // Present but not ours to open is not a missing memo file.
        const bool missing = err == ENOENT || err == ENOTDIR || err == EISDIR;
        Error e = db_error(missing ? "memo file missing" : open_failure_message(err), host_path);
        e.os_code = err;
        throw e;
    }
    // A memo file without its header block holds no readable text (every
    // read of it is a damaged memo); it is still usable for new texts, which
    // write the header first.
    return std::make_unique<MemoFile>(std::move(f));
}

void MemoFile::write_empty(File& f) {
    char block[512] = {};
    put32(block, 1);
    block[16] = 0x03;
    f.write_at(0, block, sizeof block);
}

std::string MemoFile::read(std::uint32_t block) const {
    std::uint64_t size = file_.size();
    std::uint64_t pos = static_cast<std::uint64_t>(block) * 512;
    if (block == 0 || pos >= size) throw db_error("corruption detected", file_.path());
    std::string out;
    char buf[512];
    while (pos < size) {
        std::size_t n = file_.read_at(pos, buf, sizeof buf);
        if (n == 0) break;
        const void* end = std::memchr(buf, 0x1A, n);
        std::size_t take = end ? static_cast<std::size_t>(static_cast<const char*>(end) - buf) : n;
        // A text longer than any value may be is not a memo but the gap of
        // a damaged file: refused before it is held in memory.
        if (out.size() + take > kMaxMemoText) throw db_error("corruption detected", file_.path());
        out.append(buf, take);
        if (end) return out;
        pos += n;
    }
    return out;
}

std::uint32_t MemoFile::append(std::string_view text) {
    std::size_t blocks = (text.size() + 2 + 511) / 512;
    std::string data(blocks * 512, '\0');
    std::memcpy(data.data(), text.data(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (data[i] == 0x1A) data[i] = ' ';
    data[text.size()] = 0x1A;
    data[text.size() + 1] = 0x1A;
    settle_next_free();
    if (file_.size() < 512) {
        // No header block yet (an empty or cut memo file): write it first.
        char header[512] = {};
        put32(header, next_free_);
        header[16] = 0x03;
        file_.write_at(0, header, sizeof header);
    }
    std::uint32_t block = next_free_;
    file_.write_at(static_cast<std::uint64_t>(block) * 512, data.data(), data.size());
    next_free_ += static_cast<std::uint32_t>(blocks);
    char h[4];
    put32(h, next_free_);
    file_.write_at(0, h, 4);
    header_dirty_ = false;
    return block;
}

void MemoFile::settle_next_free() {
    // A next-free pointer past the end of the file would put the new text
    // behind a gap as large as the pointer is wrong: it goes at the end.
    std::uint64_t blocks = std::max<std::uint64_t>((file_.size() + 511) / 512, 1);
    if (next_free_ > blocks) {
        next_free_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(blocks, UINT32_MAX));
        header_dirty_ = true;
    }
}

void MemoFile::flush() {
    if (!header_dirty_) return;
    char h[4];
    put32(h, next_free_);
    file_.write_at(0, h, 4);
    header_dirty_ = false;
}

// ---- structure -----------------------------------------------------------------

std::vector<FieldInfo> layout_fields(const std::vector<FieldInfo>& in) {
    if (in.empty() || in.size() > 255) throw db_error("create error", "field count");
    std::vector<FieldInfo> out;
    int offset = 1;
    for (const auto& f0 : in) {
        FieldInfo f = f0;
        std::string name;
        for (char c : f.name) {
            if (c == ' ') continue;
            name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        if (name.size() > 10) name.resize(10);
        if (name.empty()) throw db_error("create error", "field name");
        for (char c : name)
            if (!valid_name_char(c)) throw db_error("create error", "field name " + name);
        for (const auto& o : out)
            if (o.name == name) throw db_error("create error", "duplicate field " + name);
        f.name = name;
        if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 32);
        switch (f.type) {
            case 'C':
                if (f.length < 1 || f.length > 254) throw db_error("create error", "field length " + name);
                f.decimals = 0;
                break;
            case 'N':
                if (f.length < 1 || f.length > 19) throw db_error("create error", "field length " + name);
                if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
                    throw db_error("create error", "field decimals " + name);
                break;
            case 'D': f.length = 8; f.decimals = 0; break;
            case 'L': f.length = 1; f.decimals = 0; break;
            case 'M': f.length = 10; f.decimals = 0; break;
            default: throw db_error("create error", "field type " + name);
        }
        f.offset = offset;
        offset += f.length;
        out.push_back(f);
    }
    if (offset > 4000) throw db_error("create error", "record length");
    return out;
}

std::string make_header(const std::vector<FieldInfo>& fields, std::uint32_t count, std::uint8_t code_page,
                        bool memo, long julian_today) {
    std::size_t hl = 32 + 32 * fields.size() + 1;
    std::string h(hl, '\0');
    int rl = 1;
    for (const auto& f : fields) rl += f.length;
    h[0] = static_cast<char>(memo ? 0x83 : 0x03);
    put_date(&h[1], julian_today);
    put32(&h[4], count);
    put16(&h[8], static_cast<std::uint32_t>(hl));
    put16(&h[10], static_cast<std::uint32_t>(rl));
    h[29] = static_cast<char>(code_page);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        char* d = &h[32 + 32 * i];
        std::memcpy(d, fields[i].name.data(), std::min<std::size_t>(fields[i].name.size(), 10));
        d[11] = fields[i].type;
        d[16] = static_cast<char>(fields[i].length);
        d[17] = static_cast<char>(fields[i].decimals);
    }
    h[hl - 1] = 0x0D;
    return h;
}

// ---- table ---------------------------------------------------------------------

DbfTable::DbfTable(File f, bool writable) : file_(std::move(f)), writable_(writable) { pages_.reserve(kCachePages); }

DbfTable::~DbfTable() {
    try {
        if (writable_) flush();
    } catch (...) {
        // Destruction must not throw; close() paths flush explicitly first.
    }
}

std::unique_ptr<DbfTable> DbfTable::open(File f, bool writable, CodePage fallback) {
    std::string path = f.path();
    std::uint64_t size = f.size();
    unsigned char h[32];
    if (size < 32 || f.read_at(0, h, 32) != 32) throw db_error("open error", path);
    std::uint8_t version = h[0];
    if ((version & 0x07) != 0x03) throw db_error("open error", path);
    std::uint16_t hl = get16(h + 8), rl = get16(h + 10);
    if (hl < 65 || rl < 2) throw db_error("open error", path);
    // A file shorter than its header is a table cut short.
    if (hl > size) throw db_error("corruption detected", path);

    std::unique_ptr<DbfTable> t(new DbfTable(std::move(f), writable));
    t->version_ = version;
    t->header_length_ = hl;
    t->record_length_ = rl;
    t->code_page_ = h[29];
    const std::optional<CodePage> named = code_page_from_mark(h[29]);
    t->cp_known_ = named.has_value();
    t->cp_ = &xb::code_page_tables(named.value_or(fallback));

    std::vector<unsigned char> hdr(hl);
    if (t->file_.read_at(0, hdr.data(), hl) != hl) throw db_error("open error", path);
    std::size_t max_fields = (hl - 33u) / 32u;
    if (max_fields == 0) max_fields = 1;  // hl 65 without 0x0D: one descriptor
    int offset = 1;
    for (std::size_t i = 0; i < max_fields; ++i) {
        std::size_t at = 32 + 32 * i;
        if (at + 32 > hl) break;
        if (hdr[at] == 0x0D) break;
        FieldInfo fi;
        for (int k = 0; k < 11 && hdr[at + k]; ++k) {
            char c = static_cast<char>(hdr[at + k]);
            fi.name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        while (!fi.name.empty() && fi.name.back() == ' ') fi.name.pop_back();
        char type = static_cast<char>(hdr[at + 11]);
        if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
        if (type == 'F') type = 'N';
        fi.type = type;
        fi.length = hdr[at + 16];
        fi.decimals = hdr[at + 17];
        bool ok = fi.length > 0 && !fi.name.empty();
        switch (type) {
            case 'C': fi.decimals = 0; break;
            case 'N': ok = ok && fi.length <= 20 && fi.decimals < fi.length; break;
            case 'D': ok = ok && fi.length == 8; break;
            case 'L': ok = ok && fi.length == 1; break;
            case 'M': ok = ok && fi.length == 10; break;
            default: ok = false;
        }
        if (!ok) throw db_error("open error", path);
        fi.offset = offset;
        offset += fi.length;
        t->fields_.push_back(fi);
    }
    if (t->fields_.empty() || offset > rl) throw db_error("open error", path);
    if (!header_length_fits(t->file_, hdr, hl, 32 + 32 * t->fields_.size()))
        throw db_error("corruption detected", path);
    for (const auto& f : t->fields_)
        t->slots_.push_back({static_cast<std::uint32_t>(f.offset), static_cast<std::uint16_t>(f.length),
                             static_cast<std::uint8_t>(f.decimals), f.type});

    std::uint32_t header_count = get32(h + 4);
    std::uint64_t present = (size - hl) / rl;
    t->count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(present, UINT32_MAX));
    t->disk_count_ = header_count;
    (void)header_count;
    t->per_small_ = static_cast<std::uint32_t>(std::max<std::size_t>(1, kSmallPageBytes / rl));
    t->per_page_ = t->per_small_ * kSmallPerPage;

    if (t->has_memo_fields()) {
        std::string memo_path = host_sibling(path, ".DBT");
        t->memo_ = MemoFile::open(memo_path, writable);
    }
    return t;
}

bool DbfTable::has_memo_fields() const {
    for (const auto& f : fields_)
        if (f.type == 'M') return true;
    return false;
}

std::string DbfTable::blank_record() const { return std::string(record_length_, ' '); }

// Pages hold whole records. Sequential access (the neighbour of the last
// record touched) loads large pages, so scans read big spans; random access
// (index walks, GOTO) loads small ones. A small page lies inside the block
// of one large page; loading a large page first retires the small pages in
// its block, so no record is ever cached twice.
DbfTable::Page& DbfTable::page_for(std::uint32_t recno, bool for_append) {
    if (last_ && last_->loaded && recno >= last_->first && recno < last_->first + last_->span) {
        last_->used = ++stamp_;
        last_recno_ = recno;
        return *last_;
    }
    for (auto& p : pages_)
        if (p.loaded && recno >= p.first && recno < p.first + p.span) {
            p.used = ++stamp_;
            last_ = &p;
            last_recno_ = recno;
            return p;
        }
    // Near the last record (a forward stride within a small page, or one
    // back) counts as sequential.
    bool sequential = for_append || (recno > last_recno_ && recno - last_recno_ <= per_small_) ||
                      recno + 1 == last_recno_;
    if (sequential && pinned_page_ != UINT32_MAX) {
        // A large page would replace the pinned small page (whose bytes the
        // work area points at): stay with small pages in that block.
        std::uint32_t block = ((recno - 1) / per_page_) * per_page_ + 1;
        if (pinned_page_ >= block && pinned_page_ < block + per_page_ && pinned_span_ != per_page_) sequential = false;
    }
    std::uint32_t span = sequential ? per_page_ : per_small_;
    // Appending with no page pinned: pages of several large blocks, so that
    // the new records reach the file in fewer, larger writes. Pages of every
    // size are aligned to their span and each span divides the larger ones,
    // so the retiring below still finds every page that overlaps.
    if (for_append && sequential && pinned_page_ == UINT32_MAX) span = per_page_ * kAppendPerPage;
    std::uint32_t first = ((recno - 1) / span) * span + 1;
    if (sequential) {
        for (auto& p : pages_)
            if (p.loaded && p.first >= first && p.first < first + span) {
                write_page(p);
                p.loaded = false;
                p.used = 0;
            }
    }
    Page* victim = nullptr;
    for (auto& p : pages_)
        if (!p.loaded) {
            victim = &p;
            break;
        }
    if (!victim && pages_.size() < kCachePages) {
        pages_.emplace_back();
        victim = &pages_.back();
    }
    if (!victim) {
        for (auto& p : pages_) {
            if (p.first == pinned_page_) continue;
            if (!victim || p.used < victim->used) victim = &p;
        }
        write_page(*victim);
    }
    Page& p = *victim;
    cool();
    p.first = first;
    p.span = span;
    // Loaded only once its bytes are read: a failed read leaves no page
    // that would later hand out another page's bytes.
    p.loaded = false;
    p.used = 0;
    p.dirty_from = p.dirty_to = 0;
    p.bytes.resize(static_cast<std::size_t>(span) * record_length_ + 1);
    std::uint32_t avail = count_ >= first ? std::min(span, count_ - first + 1) : 0;
    std::size_t want = static_cast<std::size_t>(avail) * record_length_;
    std::size_t got = want ? file_.read_at(header_length_ + static_cast<std::uint64_t>(first - 1) * record_length_,
                                           p.bytes.data(), want)
                           : 0;
    // Every record up to the count is on the disk or in a dirty page, so a
    // short read means the file was cut short under the open table (by
    // another program): its records are gone, not blank.
    if (got < want) throw db_error("corruption detected", file_.path());
    p.loaded = true;
    // A page for appending is blanked behind its records in one go.
    p.blank_tail = for_append;
    if (for_append) std::memset(p.bytes.data() + want, ' ', p.bytes.size() - want);
    p.valid = avail;
    p.used = ++stamp_;
    last_ = &p;
    last_recno_ = recno;
    return p;
}

void DbfTable::write_page(Page& p) {
    if (p.dirty_to <= p.dirty_from) return;
    cool();
    std::size_t from = p.dirty_from - p.first, to = p.dirty_to - p.first;
    std::size_t n = (to - from) * record_length_;
    char* start = p.bytes.data() + from * record_length_;
    bool tail = p.first + p.valid - 1 == count_ && p.dirty_to == p.first + p.valid;
    if (tail) start[n++] = 0x1A;  // the end mark goes right behind the last record
    file_.write_at(header_length_ + static_cast<std::uint64_t>(p.dirty_from - 1) * record_length_, start, n);
    if (tail) start[n - 1] = ' ';  // the page keeps its blank tail
    p.dirty_from = p.dirty_to = 0;
}

const char* DbfTable::read_slow(std::uint32_t recno) {
    Page& p = page_for(recno, false);
    return p.bytes.data() + static_cast<std::size_t>(recno - p.first) * record_length_;
}

char* DbfTable::modify_slow(std::uint32_t recno) {
    Page& p = page_for(recno, false);
    if (p.dirty_to <= p.dirty_from) {
        p.dirty_from = recno;
        p.dirty_to = recno + 1;
    } else {
        p.dirty_from = std::min(p.dirty_from, recno);
        p.dirty_to = std::max(p.dirty_to, recno + 1);
    }
    header_dirty_ = true;
    return make_hot(recno, p.bytes.data() + static_cast<std::size_t>(recno - p.first) * record_length_);
}

std::uint32_t DbfTable::append_slow(const char* bytes) {
    if (count_ == UINT32_MAX) throw db_error("write error", file_.path());
    std::uint32_t recno = count_ + 1;
    Page& p = page_for(recno, true);
    char* dst = p.bytes.data() + static_cast<std::size_t>(recno - p.first) * record_length_;
    if (bytes) std::memcpy(dst, bytes, record_length_);
    else if (!p.blank_tail) std::memset(dst, ' ', record_length_);
    p.valid = recno - p.first + 1;
    count_ = recno;
    if (p.dirty_to <= p.dirty_from) {
        p.dirty_from = recno;
        p.dirty_to = recno + 1;
    } else {
        p.dirty_to = recno + 1;
    }
    header_dirty_ = true;
    make_hot(recno, dst);
    return recno;
}

std::size_t DbfTable::read_span(std::uint32_t first, std::uint32_t n, char* out) {
    if (first < 1 || first > count_) return 0;
    n = std::min(n, count_ - first + 1);
    std::size_t want = static_cast<std::size_t>(n) * record_length_;
    std::size_t got = file_.read_at(header_length_ + static_cast<std::uint64_t>(first - 1) * record_length_, out, want);
    if (got < want) std::memset(out + got, ' ', want - got);
    return n;
}

void DbfTable::drop_last() {
    if (count_ == 0) return;
    Page& p = page_for(count_, true);
    cool();
    p.blank_tail = false;  // the dropped record's bytes stay behind
    --count_;
    p.valid = count_ >= p.first ? count_ - p.first + 1 : 0;
    if (p.dirty_to > count_ + 1) p.dirty_to = count_ + 1;
    if (p.dirty_to <= p.dirty_from) p.dirty_from = p.dirty_to = 0;
    // The tail page must rewrite the end mark; the file may hold the
    // dropped record already, so it is cut on flush.
    if (count_ >= p.first) {
        if (p.dirty_to <= p.dirty_from) p.dirty_from = count_;
        p.dirty_to = count_ + 1;
    }
    truncate_needed_ = true;
    header_dirty_ = true;
}

void DbfTable::pin(std::uint32_t recno) {
    pinned_page_ = UINT32_MAX;
    if (!recno) return;
    for (auto& p : pages_)
        if (p.loaded && recno >= p.first && recno < p.first + p.span) {
            pinned_page_ = p.first;
            pinned_span_ = p.span;
        }
}

void DbfTable::flush() {
    if (!writable_) return;
    cool();  // the header is clean again: the next change must mark it
    for (auto& p : pages_)
        if (p.loaded && p.dirty_to > p.dirty_from) write_page(p);
    if (header_dirty_ || disk_count_ != count_) {
        if (!header_dirty_) return;  // a mismatch alone is corrected on the next write
        char h[7];
        put_date(h, today());
        put32(h + 3, count_);
        file_.write_at(1, h, 7);
        // A table that lost its end mark gets it back with the next write.
        char mark = 0;
        std::uint64_t end = header_length_ + static_cast<std::uint64_t>(count_) * record_length_;
        if (file_.read_at(end, &mark, 1) != 1 || mark != 0x1A) {
            mark = 0x1A;
            file_.write_at(end, &mark, 1);
        }
        if (truncate_needed_) {
            file_.truncate(end + 1);
            truncate_needed_ = false;
        }
        disk_count_ = count_;
        header_dirty_ = false;
    }
    if (memo_) memo_->flush();
}

Value DbfTable::decode(const char* rec, int i) const {
    const FieldInfo& f = fields_[static_cast<std::size_t>(i)];
    const char* p = rec + f.offset;
    switch (f.type) {
        case 'C':
            if (converts()) return Value::chr(converted(cp_->to437, std::string_view(p, static_cast<std::size_t>(f.length))));
            return Value::chr(std::string(p, static_cast<std::size_t>(f.length)));
        case 'N': return Value::number(parse_number(p, f.length), f.length, f.decimals);
        case 'D': return Value::date(date_from_dtos(std::string_view(p, 8)));
        case 'L': return Value::logical(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
        case 'M': {
            std::string text = memo_text(rec, i);
            if (converts()) convert_bytes(cp_->to437, text.data(), text.size());
            return Value::memo(std::move(text));
        }
        default: return Value();
    }
}

void DbfTable::decode_into(const char* rec, int i, Value& out) const {
    const FieldInfo& f = fields_[static_cast<std::size_t>(i)];
    if (f.type == 'C' && out.type() == Type::C) {
        std::string& t = out.text();
        t.assign(rec + f.offset, static_cast<std::size_t>(f.length));
        if (converts() && has_high_bytes(t.data(), t.size())) convert_bytes(cp_->to437, t.data(), t.size());
        return;
    }
    out = decode(rec, i);
}

namespace {

enum class MemoPointer { empty, block, invalid };

// The block number a memo field names: digits, blanks and NULs only.
MemoPointer memo_pointer(const char* p, int length, std::uint64_t& block) {
    block = 0;
    bool any = false;
    for (int k = 0; k < length; ++k) {
        char c = p[k];
        if (c >= '0' && c <= '9') {
            block = block * 10 + static_cast<std::uint64_t>(c - '0');
            any = true;
        } else if (c != ' ' && c != '\0') {
            return MemoPointer::invalid;
        }
    }
    return any ? MemoPointer::block : MemoPointer::empty;
}

}  // namespace

std::string DbfTable::memo_text(const char* rec, int i) const {
    const FieldInfo& f = fields_[static_cast<std::size_t>(i)];
    std::uint64_t block = 0;
    MemoPointer kind = memo_pointer(rec + f.offset, f.length, block);
    if (kind == MemoPointer::invalid)
        throw db_error("corruption detected", memo_ ? memo_->file().path() : file_.path());
    if (kind == MemoPointer::empty) return "";
    if (!memo_) throw db_error("memo file missing", file_.path());
    if (block > UINT32_MAX) throw db_error("corruption detected", memo_->file().path());
    return memo_->read(static_cast<std::uint32_t>(block));
}

bool DbfTable::memo_readable(const char* rec, int i) const {
    const FieldInfo& f = fields_[static_cast<std::size_t>(i)];
    std::uint64_t block = 0;
    MemoPointer kind = memo_pointer(rec + f.offset, f.length, block);
    if (kind == MemoPointer::invalid) return false;
    if (kind == MemoPointer::empty) return true;
    return memo_ && block <= UINT32_MAX && memo_->holds(static_cast<std::uint32_t>(block));
}

// ---- writer --------------------------------------------------------------------

TableWriter::TableWriter(std::string target, std::vector<FieldInfo> fields, std::uint8_t code_page)
    : target_(std::move(target)), fields_(layout_fields(fields)), code_page_(code_page) {
    record_length_ = 1;
    for (const auto& f : fields_) {
        record_length_ += static_cast<std::size_t>(f.length);
        if (f.type == 'M') memo_ = true;
    }
    tmp_ = host_temp_beside(target_);
    try {
        file_ = File::create(tmp_);
        std::string header = make_header(fields_, 0, code_page_, memo_, today());
        file_.write_at(0, header.data(), header.size());
        written_ = 0;
        if (memo_) {
            target_memo_ = host_sibling(target_, ".DBT");
            tmp_memo_ = host_temp_beside(target_memo_);
            File m = File::create(tmp_memo_);
            MemoFile::write_empty(m);
            memo_file_ = std::make_unique<MemoFile>(std::move(m));
        }
    } catch (...) {
        // The destructor does not run for a half-built writer.
        file_.close();
        memo_file_.reset();
        host_remove(tmp_);
        if (!tmp_memo_.empty()) host_remove(tmp_memo_);
        throw;
    }
    buffer_.reserve(kWriterBuffer + record_length_);
}

TableWriter::~TableWriter() {
    if (!committed_) {
        file_.close();
        memo_file_.reset();
        host_remove(tmp_);
        if (!tmp_memo_.empty()) host_remove(tmp_memo_);
    }
}

void TableWriter::flush_buffer() {
    if (buffer_.empty()) return;
    std::size_t hl = 32 + 32 * fields_.size() + 1;
    file_.write_at(hl + written_, buffer_.data(), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
    // The commit fsyncs the whole file; writing back as we go overlaps the
    // disk with the copying instead of waiting for all of it at the end.
    if (written_ - kicked_ >= kWritebackBytes) {
        file_.start_writeback(hl + kicked_, written_ - kicked_);
        kicked_ = written_;
    }
}

void TableWriter::add(const char* record) {
    buffer_.insert(buffer_.end(), record, record + record_length_);
    ++count_;
    if (buffer_.size() >= kWriterBuffer) flush_buffer();
}

std::string TableWriter::put_memo(std::string_view text) {
    if (text.empty() || !memo_file_) return std::string(10, ' ');
    std::uint32_t block = memo_file_->append(text);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%10u", block);
    return buf;
}

File TableWriter::commit(bool keep_open, bool replace_own,
                         const std::vector<std::pair<std::string, std::string>>& also) {
    if (!replace_own) {
        File old = File::try_open(target_, OpenMode::Read);
        if (old.is_open() && !old.lock(LockKind::Exclusive)) throw db_error("file in use", target_);
    }
    buffer_.push_back(0x1A);
    flush_buffer();
    std::string header = make_header(fields_, count_, code_page_, memo_, today());
    file_.write_at(0, header.data(), header.size());
    file_.sync();
    if (memo_file_) {
        memo_file_->flush();
        memo_file_->sync();
        memo_file_.reset();
    }
    // Nobody may grab the new table between its rename and our use of it.
    file_.lock(LockKind::Exclusive);
    std::vector<std::pair<std::string, std::string>> renames{{tmp_, target_}};
    if (memo_) renames.emplace_back(tmp_memo_, target_memo_);
    renames.insert(renames.end(), also.begin(), also.end());
    try {
        commit_replacements(renames);
    } catch (...) {
        // A pending plan names our temporaries: they must stay for it.
        if (host_exists(commit_file_path(target_))) committed_ = true;
        throw;
    }
    committed_ = true;
    file_.set_path(target_);
    if (keep_open) return std::move(file_);
    file_.close();
    return File();
}

// ---- atomic replacement --------------------------------------------------------

std::string commit_file_path(const std::string& table) {
    auto slash = table.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : table.substr(0, slash);
    std::string base = slash == std::string::npos ? table : table.substr(slash + 1);
    for (auto& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return dir + "/." + base + ".commit";
}

void commit_replacements(const std::vector<std::pair<std::string, std::string>>& renames) {
    if (renames.empty()) return;
    if (renames.size() == 1) {
        host_rename(renames[0].first, renames[0].second);
        host_sync_dir(renames[0].second);
        return;
    }
    std::string plan;
    for (const auto& [from, to] : renames) plan += from + '\t' + to + '\n';
    std::string commit = commit_file_path(renames[0].second);
    host_write_file_atomic(commit, plan);
    std::size_t done = 0;
    try {
        for (const auto& [from, to] : renames) {
            host_rename(from, to);
            ++done;
        }
    } catch (...) {
        // Nothing replaced yet: drop the plan, the old files stand. Once a
        // file is replaced the plan must survive so the next open completes it.
        if (done == 0) host_remove(commit);
        throw;
    }
    host_sync_dir(renames[0].second);
    host_remove(commit);
    host_sync_dir(renames[0].second);
}

void complete_pending_commit(const std::string& table) {
    std::string commit = commit_file_path(table);
    std::string plan;
    if (!host_read_file(commit, plan)) {
        host_remove_stale_temps(table);
        host_remove_stale_temps(commit);  // a plan that never got its name
        return;
    }
    // A plan whose writer still runs is its writer's business: that writer
    // holds the table (old or new) locked until it is done.
    File current = File::try_open(table, OpenMode::Read);
    if (current.is_open() && !current.lock(LockKind::Exclusive)) return;
    std::size_t start = 0;
    while (start < plan.size()) {
        auto nl = plan.find('\n', start);
        if (nl == std::string::npos) break;  // a torn plan is never written: it is renamed in whole
        std::string line = plan.substr(start, nl - start);
        start = nl + 1;
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string from = line.substr(0, tab), to = line.substr(tab + 1);
        if (host_exists(from)) host_rename(from, to);
    }
    host_sync_dir(table);
    host_remove(commit);
    host_sync_dir(table);
    host_remove_stale_temps(table);
    host_remove_stale_temps(commit);
}

}  // namespace xb
