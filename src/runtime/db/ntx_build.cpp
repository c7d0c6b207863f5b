/*
 * Builds an index file from unsorted key and record number pairs in one sequential pass over its
 * pages. The sorter collects pairs in a chunk and, whenever that is full, writes it sorted to a
 * temporary run file; reading then comes either from the chunk alone or from a merge of all runs.
 * The tree writer pulls the pairs in order and lays out children before their parent, so the root
 * comes last. Its shape is computed from the exact number of pairs beforehand, which is why unique
 * indexes read the sorted pairs twice. The header is written after the pages it refers to.
 */
#include "runtime/db/ntx_build.h"

#include <algorithm>
#include <array>

namespace xb::ntx {

namespace {

// Read buffer of each run in the merge, and of all runs together: the merge
// stays in bounded memory however many runs a huge table makes.
constexpr std::size_t kReaderBuffer = 64 * 1024;
// Up to 256 runs get the full 64 KiB each; with 512 runs the share drops to 32 KiB.
constexpr std::size_t kMergeBuffers = 16u << 20;
constexpr std::size_t kWriterPages = 64;

}  // namespace

// One sorted run in the run file, read through a small buffer.
struct KeySorter::Reader {
    File* file = nullptr;
    std::uint64_t pos = 0;
    std::uint64_t left = 0;  // items not yet taken from the file
    std::size_t item = 0;    // key size + 4
    std::vector<std::uint8_t> buf;
    // Bytes at to end of buf are loaded and not yet consumed; at == end after advance() means the
    // run is exhausted.
    std::size_t at = 0, end = 0;

    // The key points into buf, so it holds only until this reader advances.
    bool current(const std::uint8_t*& key, std::uint32_t& rec) const {
        if (at >= end) return false;
        key = buf.data() + at;
        rec = get32(buf.data() + at + item - 4);
        return true;
    }
    // Also loads the first block: with at and end both 0 the step falls through to the read, which
    // resets them. buf is a multiple of item long, so an item is never split between two reads.
    void advance() {
        at += item;
        if (at < end) return;
        at = end = 0;
        if (left == 0) return;
        std::size_t items = std::min<std::uint64_t>(left, buf.size() / item);
        std::size_t bytes = items * item;
        if (file->read_at(pos, buf.data(), bytes) != bytes) throw Error(ErrorClass::Database, "write error");
        pos += bytes;
        left -= items;
        end = bytes;
    }
};

// The limit is raised to at least 64 KiB and the capacity to at least one key. With 10-byte keys
// an entry takes 28 + 4 = 32 bytes, so the smallest limit holds 2048 keys.
KeySorter::KeySorter(int key_size, std::size_t memory_limit, std::string temp_near, std::size_t threads)
    : key_size_(key_size),
      capacity_(std::max<std::size_t>(std::max<std::size_t>(memory_limit, 64 * 1024) /
                                          KeyChunk::bytes_per_key(std::size_t(key_size)),
                                      1)),
      threads_(std::max<std::size_t>(threads, 1)),
      temp_near_(std::move(temp_near)),
      chunk_(std::size_t(key_size)),
      key_(std::size_t(key_size)) {}

// The readers point at run_file_, so they go first; the file is closed before its removal because
// some hosts refuse to delete an open one.
KeySorter::~KeySorter() {
    readers_.clear();
    if (run_file_.is_open()) run_file_.close();
    if (!run_path_.empty()) host_remove(run_path_);
}

void KeySorter::expect(std::uint64_t n) { chunk_.reserve(std::size_t(std::min<std::uint64_t>(n, capacity_))); }

void KeySorter::add(const std::uint8_t* key, std::uint32_t recno) {
    // Spills only when another key arrives, so input that exactly fills the chunk is still sorted
    // without a file.
    if (chunk_.size() >= capacity_) spill();
    chunk_.add(key, recno);
    ++count_;
}

// Appends n slots for the caller to fill with set(); they are the last n of the returned chunk,
// whose earlier slots may hold other keys. They must be filled before the next add(), batch() or
// finish(), which may sort the chunk. A batch above the capacity is still taken whole, in a chunk
// of its own.
KeyChunk& KeySorter::batch(std::size_t n) {
    if (!chunk_.empty() && chunk_.size() + n > capacity_) spill();
    chunk_.resize(chunk_.size() + n);
    count_ += n;
    return chunk_;
}

void KeySorter::spill() {
    chunk_.sort(threads_);
    if (!run_file_.is_open()) {
        run_path_ = host_temp_beside(temp_near_);
        run_file_ = File::create(run_path_);
    }
    const std::size_t item = std::size_t(key_size_) + 4;
    // A whole number of items, so that used meets the buffer's size exactly: 14-byte items give
    // 74898 of them, 1048572 bytes.
    std::vector<std::uint8_t> out(std::max<std::size_t>((1 << 20) / item, 1) * item);
    std::size_t used = 0;
    Run run;
    // Runs lie end to end in the one file, each starting where the previous one stopped.
    run.start = run_end_;
    run.items = chunk_.size();
    for (std::size_t i = 0; i < chunk_.size(); ++i) {
        chunk_.key(i, out.data() + used);
        put32(out.data() + used + key_size_, chunk_.recno(i));
        used += item;
        if (used == out.size()) {
            run_file_.write_at(run_end_, out.data(), used);
            run_end_ += used;
            used = 0;
        }
    }
    if (used) {
        run_file_.write_at(run_end_, out.data(), used);
        run_end_ += used;
    }
    runs_.push_back(run);
    chunk_.resize(0);
}

void KeySorter::finish() {
    if (finished_) return;
    finished_ = true;
    if (!runs_.empty()) {
        // Once a run exists, next() reads from the runs alone, so the remainder must become a run
        // too. The chunk's memory is then released before the merge buffers are allocated.
        if (!chunk_.empty()) spill();
        chunk_.clear();
    } else {
        chunk_.sort(threads_);
    }
    rewind();
}

// Sets every reader to the start of its run and makes a heap of reader indexes. It can be
// repeated, as the run file stays until the destructor.
void KeySorter::start_merge() {
    const std::size_t item = std::size_t(key_size_) + 4;
    readers_.clear();
    heap_.clear();
    for (const Run& run : runs_) {
        auto r = std::make_unique<Reader>();
        r->file = &run_file_;
        r->pos = run.start;
        r->left = run.items;
        r->item = item;
        const std::size_t bytes = std::min(kReaderBuffer, kMergeBuffers / runs_.size());
        r->buf.resize(std::max(bytes / item, std::size_t(1)) * item);
        r->at = r->end = 0;
        r->advance();
        readers_.push_back(std::move(r));
    }
    for (std::size_t i = 0; i < readers_.size(); ++i)
        if (readers_[i]->end > 0) heap_.push_back(i);
    // The standard heap puts the largest element in front; the reversed comparison brings the
    // smallest item there.
    auto greater = [this](std::size_t a, std::size_t b) {
        const std::uint8_t *ka = nullptr, *kb = nullptr;
        std::uint32_t ra = 0, rb = 0;
        readers_[a]->current(ka, ra);
        readers_[b]->current(kb, rb);
        return compare_item(ka, ra, kb, rb, key_size_) > 0;
    };
    std::make_heap(heap_.begin(), heap_.end(), greater);
}

// A zero pos_ also tells next() that no item has been handed out, so the front reader must not
// advance yet.
void KeySorter::rewind() {
    pos_ = 0;
    if (!runs_.empty()) start_merge();
}

// The key returned is valid until the next call: it lies in key_ or in a reader's buffer, and both
// are reused.
bool KeySorter::next(const std::uint8_t*& key, std::uint32_t& recno) {
    if (runs_.empty()) {
        if (pos_ >= chunk_.size()) return false;
        chunk_.key(pos_, key_.data());
        key = key_.data();
        recno = chunk_.recno(pos_);
        ++pos_;
        return true;
    }
    auto greater = [this](std::size_t a, std::size_t b) {
        const std::uint8_t *ka = nullptr, *kb = nullptr;
        std::uint32_t ra = 0, rb = 0;
        readers_[a]->current(ka, ra);
        readers_[b]->current(kb, rb);
        return compare_item(ka, ra, kb, rb, key_size_) > 0;
    };
    // The reader handed out last time advances now, so the pointer given
    // to the caller stayed valid until this call.
    if (pos_ > 0 && !heap_.empty()) {
        // The order matters: pop_heap compares current keys, so the front reader may advance only
        // after it has been moved to the back. It then rejoins the heap under its new key or, when
        // exhausted, is dropped.
        std::pop_heap(heap_.begin(), heap_.end(), greater);
        std::size_t r = heap_.back();
        readers_[r]->advance();
        if (readers_[r]->at < readers_[r]->end)
            std::push_heap(heap_.begin(), heap_.end(), greater);
        else
            heap_.pop_back();
    }
    if (heap_.empty()) return false;
    ++pos_;
    return readers_[heap_.front()]->current(key, recno);
}

// ---- bottom-up tree writer -------------------------------------------------

namespace {

// Writes the tree in key order through a buffer of consecutive pages. Page offsets are assigned as
// pages are completed, so a parent can name its children even while they are still in the buffer.
class TreeWriter {
public:
    TreeWriter(PageStore& out, const Layout& layout, int min_items, KeySorter& src, bool unique)
        : out_(out), l_(layout), min_(min_items), src_(src), unique_(unique) {
        buffer_.resize(kWriterPages * kPageSize);
        max_keys_.push_back(0);
        min_keys_.push_back(0);
        // Capacity of a subtree of each height, saturated far above 2^32.
        for (int h = 1; h < 48; ++h) {
            // A node of max_items keys has one child more than keys. With max_items 10 the
            // capacities are 10, 11 * 10 + 10 = 120, then 11 * 120 + 10 = 1330.
            std::uint64_t mx = (std::uint64_t(l_.max_items) + 1) * max_keys_.back() + l_.max_items;
            std::uint64_t mn = (std::uint64_t(min_) + 1) * min_keys_.back() + min_;
            max_keys_.push_back(std::min<std::uint64_t>(mx, 1ull << 50));
            min_keys_.push_back(std::min<std::uint64_t>(mn, 1ull << 50));
        }
    }

    // Takes the lowest height that can hold n pairs: with capacities 10, 120 and 1330, 121 pairs
    // need height 3. No pairs give a single empty leaf as root. n must be the number of pairs
    // take() will deliver.
    std::uint32_t write_all(std::uint64_t n) {
        int h = 1;
        while (max_keys_[std::size_t(h)] < n) ++h;
        std::uint32_t root = build(h, n, true);
        flush();
        return root;
    }
    std::uint64_t written() const { return written_; }

private:
    // For a unique index the first of equal keys is kept and the others skipped. The last key is
    // copied because the source's pointer does not survive the next call.
    bool take(const std::uint8_t*& key, std::uint32_t& rec) {
        for (;;) {
            if (!src_.next(key, rec)) throw Error(ErrorClass::Database, "write error");
            if (!unique_) break;
            if (have_last_ && std::memcmp(last_.data(), key, std::size_t(l_.key_size)) == 0) continue;
            last_.assign(reinterpret_cast<const char*>(key), std::size_t(l_.key_size));
            have_last_ = true;
            break;
        }
        ++written_;
        return true;
    }

    std::uint32_t build(int h, std::uint64_t n, bool root) {
        Node node;
        const int ks = l_.key_size;
        if (h == 1) return emit_leaf(n);
        const std::uint64_t sub_max = max_keys_[std::size_t(h - 1)];
        std::uint64_t c = (n + 1 + sub_max) / (sub_max + 1);  // ceil((n + 1) / (sub_max + 1))
        // c children have c - 1 keys between them, so a node below the root needs min_ + 1
        // children to hold min_ keys; a root needs only two.
        c = std::max<std::uint64_t>(c, root ? 2 : std::uint64_t(min_) + 1);
        const std::uint64_t child_keys = n - (c - 1);
        // Spreads the keys so that children differ by at most one. For 60 pairs at height 2, with
        // max_items 10 and min_ 5, c is 6; 55 keys remain for the leaves, as 10, 9, 9, 9, 9, 9.
        const std::uint64_t base = child_keys / c, extra = child_keys % c;
        for (std::uint64_t i = 0; i < c; ++i) {
            node.child.push_back(build(h - 1, base + (i < extra ? 1 : 0), false));
            if (i + 1 < c) {
                const std::uint8_t* k;
                std::uint32_t r;
                // The separator is the pair right after the child just built, so it must be taken
                // before the next child starts consuming.
                take(k, r);
                node.recno.push_back(r);
                node.keys.insert(node.keys.end(), k, k + ks);
            }
        }
        return emit(node);
    }

    // A leaf of the next n pairs, laid out straight in the page as
    // encode_node() lays out a leaf node: the most frequent page, so its
    // keys are copied once.
    std::uint32_t emit_leaf(std::uint64_t n) {
        if (n > std::uint64_t(l_.max_items)) throw corrupted("page overflow");
        if (used_ == kWriterPages) flush();
        std::uint8_t* page = buffer_.data() + used_ * kPageSize;
        std::memset(page, 0, kPageSize);
        put16(page, std::uint16_t(n));
        const int end = l_.table_end();
        // All max_items + 1 offsets are filled in, also those of items the leaf does not use.
        for (int i = 0; i <= l_.max_items; ++i) put16(page + 2 + 2 * i, std::uint16_t(end + i * l_.item_size));
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint8_t* k;
            std::uint32_t r;
            take(k, r);
            std::uint8_t* item = page + end + std::size_t(i) * l_.item_size;
            put32(item + 4, r);  // the child pointer stays 0
            std::memcpy(item + 8, k, std::size_t(l_.key_size));
        }
        std::uint32_t off = next_off_;
        next_off_ += kPageSize;
        ++used_;
        return off;
    }

    std::uint32_t emit(const Node& node) {
        if (used_ == kWriterPages) flush();
        encode_node(node, l_, buffer_.data() + used_ * kPageSize);
        std::uint32_t off = next_off_;
        next_off_ += kPageSize;
        ++used_;
        return off;
    }

    // Buffered page i belongs at flushed_off_ + i * kPageSize, so the pages go out in one write
    // and next_off_ stays ahead by exactly used_ pages.
    void flush() {
        if (used_ == 0) return;
        out_.write_pages(flushed_off_, buffer_.data(), used_);
        flushed_off_ += std::uint32_t(used_ * kPageSize);
        used_ = 0;
    }

    PageStore& out_;
    Layout l_;
    int min_;
    KeySorter& src_;
    bool unique_;
    std::vector<std::uint64_t> max_keys_, min_keys_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    // The first page is left for the header, so tree pages start at the second.
    std::uint32_t next_off_ = kPageSize;
    std::uint32_t flushed_off_ = kPageSize;
    std::uint64_t written_ = 0;
    std::string last_;
    bool have_last_ = false;
};

}  // namespace

std::uint64_t write_sorted(PageStore& out, Header header, KeySorter& sorted) {
    sorted.finish();
    std::uint64_t n = sorted.count();
    if (header.unique) {
        // Count the distinct keys first: the shape of the tree depends on it.
        n = 0;
        std::string last;
        const std::uint8_t* k;
        std::uint32_t r;
        while (sorted.next(k, r)) {
            // The n == 0 test comes first because last is still empty then and must not be
            // compared.
            if (n == 0 || std::memcmp(last.data(), k, std::size_t(header.key_size)) != 0) {
                last.assign(reinterpret_cast<const char*>(k), header.key_size);
                ++n;
            }
        }
        // Counting used up the sorted pairs; the writer needs them from the start again.
        sorted.rewind();
    }
    const Layout l = Layout::of(header);
    // Never more than half of max_items and never less than 1: half_page 9 with max_items 10 gives
    // 5.
    const int min = std::max(1, std::min<int>(header.half_page, header.max_items / 2));
    TreeWriter w(out, l, min, sorted, header.unique);
    header.root = w.write_all(n);
    header.free_list = 0;
    header.version = std::uint16_t(header.version + 1);
    std::array<std::uint8_t, kPageSize> buf;
    encode_header(header, buf.data());
    out.write(0, buf.data());
    // With a unique header this counts the distinct keys, which may be fewer than the pairs added.
    return w.written();
}

}  // namespace xb::ntx
