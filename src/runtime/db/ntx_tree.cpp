/*
 * Keeps a B-tree of fixed-size pages on a page store and walks it with cursors. Nodes are read
 * through page(), which looks in the read-ahead runs and the slot cache before the store. Changes
 * go through write_node() and release(), which first stop the background readers, and end in
 * commit(), which writes the header and raises changes_. A cursor holds a path of pages and
 * positions, and compares loads_ and changes_ with the values it saw to know whether its page
 * pointer and path still hold. Items are ordered by key, then record number, and sit in interior
 * pages as well as leaves.
 */
#include "runtime/db/ntx_tree.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "runtime/os/processors.h"

namespace xb::ntx {

// Deeper than any real index gets (a 2-key page still reaches 2^40 keys):
// a longer chain of pages is a cycle.
constexpr int kMaxHeight = 40;

// ---- stores ----------------------------------------------------------------

void MemoryPageStore::read(std::uint32_t off, std::uint8_t* page) {
    if (std::uint64_t(off) + kPageSize > bytes_.size()) throw corrupted("page outside the file");
    std::memcpy(page, bytes_.data() + off, kPageSize);
}

void MemoryPageStore::write(std::uint32_t off, const std::uint8_t* page) {
    if (std::uint64_t(off) + kPageSize > bytes_.size()) bytes_.resize(std::size_t(off) + kPageSize, '\0');
    std::memcpy(bytes_.data() + off, page, kPageSize);
}

void FilePageStore::read(std::uint32_t off, std::uint8_t* page) {
    if (std::uint64_t(off) + kPageSize > size_) throw corrupted("page outside the file");
    if (file_.read_at(off, page, kPageSize) != kPageSize) throw corrupted("short page");
}

void FilePageStore::read_pages(std::uint32_t off, std::uint8_t* pages, std::size_t count) {
    std::size_t bytes = count * kPageSize;
    if (std::uint64_t(off) + bytes > size_) throw corrupted("page outside the file");
    if (file_.read_at(off, pages, bytes) != bytes) throw corrupted("short page");
}

void FilePageStore::write(std::uint32_t off, const std::uint8_t* page) {
    written_ = true;
    file_.write_at(off, page, kPageSize);
    size_ = std::max<std::uint64_t>(size_, std::uint64_t(off) + kPageSize);
}

void FilePageStore::write_pages(std::uint32_t off, const std::uint8_t* pages, std::size_t count) {
    written_ = true;
    file_.write_at(off, pages, count * kPageSize);
    size_ = std::max<std::uint64_t>(size_, std::uint64_t(off) + count * kPageSize);
}

// The root gets one zero child and no items, which is how an empty leaf looks. header is taken by
// value, so the caller's copy does not learn the new root.
void format_empty(PageStore& store, Header header) {
    std::array<std::uint8_t, kPageSize> buf{};
    header.root = kPageSize;
    header.free_list = 0;
    Layout l = Layout::of(header);
    Node root;
    root.child.push_back(0);
    encode_node(root, l, buf.data());
    store.write(kPageSize, buf.data());
    encode_header(header, buf.data());
    store.write(0, buf.data());
}

// ---- tree ------------------------------------------------------------------

namespace {

// Item of a page against a target (probe of len bytes, record number):
// negative when the item comes before it. A probe shorter than the key
// matches every key it begins.
int item_vs_target(const PageView& v, int i, const std::uint8_t* probe, int len, std::uint32_t rec,
                   int key_size) {
    // A probe "ab" against 5-byte keys compares equal to "abxyz" and the record number is not
    // looked at; it decides between equal keys when the probe has full length. A probe of length 0
    // matches every item.
    int c = std::memcmp(v.key(i), probe, std::size_t(len));
    if (c != 0 || len < key_size) return c;
    std::uint32_t r = v.recno(i);
    return r < rec ? -1 : (r > rec ? 1 : 0);
}

int lower_bound(const PageView& v, const std::uint8_t* probe, int len, std::uint32_t rec, int key_size) {
    // Finds the first item not before the target, or count() when there is none. For items 10, 20,
    // 30 and target 20: mid 1 is not before it, so hi = 1; mid 0 is, so lo = 1, the answer.
    int lo = 0, hi = v.count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (item_vs_target(v, mid, probe, len, rec, key_size) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A separator copied out of a page, so that it outlives the page pointer.
struct Bound {
    bool set = false;
    std::string key;
    std::uint32_t recno = 0;
    void take(const PageView& v, int i, int key_size) {
        set = true;
        key.assign(reinterpret_cast<const char*>(v.key(i)), std::size_t(key_size));
        recno = v.recno(i);
    }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(key.data()); }
};

// The keys of a child lie strictly between the separators around it.
void check_bounds(const PageView& v, const Bound& lo, const Bound& hi, int key_size) {
    int n = v.count();
    if (n == 0) return;
    if (lo.set && compare_item(v.key(0), v.recno(0), lo.bytes(), lo.recno, key_size) <= 0)
        throw corrupted("key order");
    if (hi.set && compare_item(v.key(n - 1), v.recno(n - 1), hi.bytes(), hi.recno, key_size) >= 0)
        throw corrupted("key order");
}

}  // namespace

Tree::Tree(PageStore& store, std::size_t cache_pages, bool sole_writer)
    : store_(store), sole_writer_(sole_writer) {
    file_size_ = store_.size();
    if (file_size_ < 2 * kPageSize) throw corrupted("file too short");
    std::array<std::uint8_t, kPageSize> buf{};
    store_.read(0, buf.data());
    header_ = decode_header(buf.data(), file_size_);
    layout_ = Layout::of(header_);
    slots_.resize(std::max<std::size_t>(cache_pages, 2 * kMaxHeight + 8));
    where_.reserve(slots_.size());

    int depth = 1;
    std::uint32_t off = header_.root;
    for (;;) {
        PageView v(page(off), layout_);
        if (v.leaf()) break;
        if (++depth > kMaxHeight) throw corrupted("cycle");
        off = v.child(0);
    }
    height_ = depth;

    std::unordered_set<std::uint32_t> seen;
    // The list is followed to its end once: a link outside the file, a repeated page or the root
    // throws, so a cycle cannot loop for ever. These pages are read past page(), since they hold a
    // link in their first four bytes, not a node.
    for (std::uint32_t f = header_.free_list; f != 0;) {
        if (!valid_page_offset(f, file_size_) || !seen.insert(f).second || f == header_.root)
            throw corrupted("free list");
        store_.read(f, buf.data());
        f = get32(buf.data());
    }
}

Tree::~Tree() { save_pending_key(); }

// A cursor may leave its key in a page and read it there later; pending_ is the one doing so now.
// It must copy the key before those bytes are overwritten, dropped or destroyed, so this runs
// ahead of such steps.
void Tree::save_pending_key() {
    if (!pending_) return;
    pending_->save_key();
    pending_->registered_ = false;
    pending_ = nullptr;
}

// The pointer lasts until a later load reuses its slot or its run. A caller that needs the bytes
// for longer copies them, as Bound::take() does.
const std::uint8_t* Tree::page(std::uint32_t off) {
    if (!valid_page_offset(off, file_size_)) throw corrupted("page outside the file");
    return cache_slot(off);
}

// Pages read at once when loads go forward page by page (an in-order walk
// of a bulk-built file meets its leaves in file order).
constexpr std::size_t kReadAhead = 64;
static_assert(kReadAhead <= 64 && kReadAhead <= RunPrefetch::kMaxPages, "a run has a check bit per page");

Tree::Run* Tree::run_of(std::uint32_t off) {
    for (Run& r : runs_)
        if (r.count && off >= r.off && off - r.off < r.count * kPageSize) return &r;
    return nullptr;
}

std::uint8_t* Tree::run_page(Run& r, std::uint32_t off) {
    const std::size_t i = (off - r.off) / kPageSize;
    std::uint8_t* p = r.bytes.data() + i * kPageSize;
    if (!(r.checked >> i & 1u)) {
        if (!known_sound(off)) {
            check_page(p, layout_, file_size_);
            mark_sound(off, true);
        }
        r.checked |= std::uint64_t(1) << i;
    }
    return p;
}

// Looks without loading: no store read, no eviction and no referenced mark, so pointers the caller
// already holds stay good. A page that is not in memory, or fails its check, gives null.
const std::uint8_t* Tree::at_hand(std::uint32_t off) {
    if (!valid_page_offset(off, file_size_)) return nullptr;
    if (Run* r = run_of(off)) {
        try {
            return run_page(*r, off);
        } catch (const Error&) {
            return nullptr;  // left for the step that reaches it to report
        }
    }
    const long at = where_.find(off);
    return at >= 0 ? slots_[std::size_t(at)].data.get() : nullptr;
}

// Finds the page by its address, so a page in a cache slot gives null. Bits are also set for
// interior pages that passed their check, but no entries were filled for those: ask for leaves
// alone.
const std::uint32_t* Tree::listed_recnos(const std::uint8_t* page) const {
    for (const Run& r : runs_) {
        if (!r.listed) continue;
        const std::uint8_t* base = r.bytes.data();
        if (page < base || page >= base + r.count * kPageSize) continue;
        const std::size_t i = std::size_t(page - base) / kPageSize;
        return r.listed >> i & 1u ? r.recnos.data() + i * r.recno_stride : nullptr;
    }
    return nullptr;
}

Tree::Run& Tree::fresh_run() {
    // The older of the two: the walk may still climb back into the newer.
    Run& r = runs_[0].seq <= runs_[1].seq ? runs_[0] : runs_[1];
    // Dropping comes before the buffer is touched, as a cursor may still have its key in it. The
    // run is returned with count 0, so if the read that follows throws, no lookup matches
    // half-filled bytes.
    drop_run(r);
    if (r.bytes.size() < kReadAhead * kPageSize) r.bytes.resize(kReadAhead * kPageSize);
    r.seq = ++run_seq_;
    return r;
}

std::uint8_t* Tree::cache_slot(std::uint32_t off) {
    if (Run* r = run_of(off)) return run_page(*r, off);
    const long at = where_.find(off);
    if (at >= 0) {
        Slot& s = slots_[std::size_t(at)];
        s.referenced = true;
        return s.data.get();
    }
    for (Ahead& a : ahead_)
        if (a.count && off >= a.off && off - a.off < a.count * kPageSize) return adopt_prefetched(a, off);
    // Forward: right after the last page loaded, or right after the newest
    // run (the interior pages a walk climbs through come in between).
    const Run& newest = runs_[0].seq > runs_[1].seq ? runs_[0] : runs_[1];
    const bool forward = off == last_load_ + kPageSize ||
                         (newest.count && off == newest.off + newest.count * kPageSize);
    std::size_t count = 1;
    if (forward) {
        // allocate() raises file_size_ before its page is written, so the store may be shorter;
        // the run stops at the smaller end. With 10 pages left, count is 10 rather than 64.
        std::uint64_t end = std::min<std::uint64_t>(file_size_, store_.size());
        if (end > off) count = std::min<std::size_t>(kReadAhead, std::size_t((end - off) / kPageSize));
    }
    // The page after a run continues the walk.
    last_load_ = off + std::uint32_t((std::max<std::size_t>(count, 1) - 1) * kPageSize);
    // A lone page goes into the cache. After a run of 64 from page 8, last_load_ is page 71, so
    // page 72 counts as forward.
    if (count <= 1) {
        std::array<std::uint8_t, kPageSize> buf;
        store_.read(off, buf.data());
        return install(off, buf.data());
    }
    // A walk goes forward through the leaves, each read once: the pages are
    // served from the runs instead of entering the cache, and the run after
    // this one is read and checked in the background meanwhile.
    Run& r = fresh_run();
    store_.read_pages(off, r.bytes.data(), count);
    r.off = off;
    r.count = count;
    r.checked = 0;
    start_prefetch();
    return cache_slot(off);
}

std::uint8_t* Tree::adopt_prefetched(Ahead& a, std::uint32_t off) {
    Run& r = fresh_run();
    std::uint64_t checked = 0;
    // Waits for a reader that is still busy. On false the same pages are read here with no bits
    // set, so they are checked on first use.
    if (a.reader->take(a.off, a.count, r.bytes, checked, r.recnos)) {
        r.listed = checked;
        r.recno_stride = a.reader->recno_stride();
    } else {
        store_.read_pages(a.off, r.bytes.data(), a.count);
        checked = 0;
    }
    r.off = a.off;
    r.count = a.count;
    r.checked = checked;
    a.count = 0;
    last_load_ = r.off + std::uint32_t((r.count - 1) * kPageSize);
    start_prefetch();
    return cache_slot(off);
}

void Tree::start_prefetch() {
    // The runs after the newest one, each on a reader of its own, so that
    // reading and checking keep pace with the walk.
    const std::uint64_t end = std::min<std::uint64_t>(file_size_, store_.size());
    // Becomes the end of the furthest run held or asked for: with runs up to page 71 and a reader
    // on 72 to 135, the next run starts at page 136.
    std::uint64_t next = 0;
    for (const Run& r : runs_)
        if (r.count) next = std::max<std::uint64_t>(next, std::uint64_t(r.off) + r.count * kPageSize);
    for (const Ahead& a : ahead_)
        if (a.count) next = std::max<std::uint64_t>(next, std::uint64_t(a.off) + a.count * kPageSize);
    // A reader per processor beside the walk's own, so that a waiting
    // reader never takes a processor from the walk (none on one processor).
    static const std::size_t readers = std::min<std::size_t>(std::size(ahead_), usable_processors() - 1);
    for (std::size_t i = 0; i < readers; ++i) {
        Ahead& a = ahead_[i];
        if (a.count) continue;
        if (next + 2 * kPageSize > end) return;
        if (!a.reader) {
            try {
                a.reader = std::make_unique<RunPrefetch>(store_, layout_);
            } catch (const std::exception&) {
                return;  // no thread to be had: the walk reads for itself
            }
        }
        a.off = std::uint32_t(next);
        // With 100 pages left, the first free reader gets 64 and the next one 36.
        a.count = std::min<std::size_t>(kReadAhead, std::size_t((end - next) / kPageSize));
        a.reader->start(a.off, a.count, file_size_);
        next += a.count * kPageSize;
    }
}

// Must come before a write to the store. cancel() waits for a read in progress, and the count of 0
// stops cache_slot() from adopting pages read before the write.
void Tree::quiesce() {
    for (Ahead& a : ahead_) {
        if (a.reader) a.reader->cancel();
        a.count = 0;
    }
}

void Tree::drop_run(Run& r) {
    // Cleared even for an empty run: adopt_prefetched() alone sets it again, and a run filled by a
    // plain read would otherwise keep old record numbers.
    r.listed = 0;
    if (!r.count) return;
    save_pending_key();
    ++loads_;  // pointers into the run are stale
    r.count = 0;
}

void Tree::drop_runs_at(std::uint32_t off) {
    if (Run* r = run_of(off)) drop_run(*r);
}

void Tree::mark_sound(std::uint32_t off, bool sound) {
    if (!sole_writer_) return;
    const std::size_t i = off / kPageSize;
    if (i / 64 >= sound_.size()) {
        if (!sound) return;
        sound_.resize(i / 64 + 1, 0);
    }
    // Page 130 is bit 2 of word 2, as 130 = 2 * 64 + 2. Clearing a bit past the vector's end has
    // already returned above, since a missing word marks nothing.
    const std::uint64_t bit = std::uint64_t(1) << (i % 64);
    if (sound)
        sound_[i / 64] |= bit;
    else
        sound_[i / 64] &= ~bit;
}

std::uint8_t* Tree::install(std::uint32_t off, const std::uint8_t* bytes) {
    if (!known_sound(off)) {
        check_page(bytes, layout_, file_size_);
        mark_sound(off, true);
    }
    // With the hand at 3 and slots 3 and 4 marked, both lose the mark and slot 5, unmarked, is
    // taken. If all are marked, one full turn clears them and the first is taken, so the loop
    // ends.
    while (slots_[hand_].used && slots_[hand_].referenced) {
        slots_[hand_].referenced = false;
        hand_ = (hand_ + 1) % slots_.size();
    }
    std::size_t idx = hand_;
    hand_ = (hand_ + 1) % slots_.size();
    Slot& s = slots_[idx];
    // The cursor copies its key first, then the old offset leaves the index, and loads_ tells
    // cursors that their leaf pointers may be stale. The slot's bytes are replaced after that.
    save_pending_key();
    if (s.used) where_.erase(s.off);
    ++loads_;
    if (!s.data) s.data = std::make_unique<std::uint8_t[]>(kPageSize);
    std::memcpy(s.data.get(), bytes, kPageSize);
    s.used = true;
    s.referenced = true;
    s.off = off;
    where_.put(off, idx);
    return s.data.get();
}

void Tree::write_node(std::uint32_t off, const Node& node) {
    quiesce();
    std::array<std::uint8_t, kPageSize> buf;
    encode_node(node, layout_, buf.data());
    store_.write(off, buf.data());
    file_size_ = std::max<std::uint64_t>(file_size_, std::uint64_t(off) + kPageSize);
    mark_sound(off, false);  // checked again when next read
    // A run is dropped, because lookups try runs first and would serve the old bytes; a cached
    // copy is overwritten in place. That does not move loads_, so cursors learn of it from
    // changes_ at commit().
    drop_runs_at(off);
    const long at = where_.find(off);
    if (at >= 0) {
        save_pending_key();
        std::memcpy(slots_[std::size_t(at)].data.get(), buf.data(), kPageSize);
    }
}

std::uint32_t Tree::allocate() {
    if (header_.free_list != 0) {
        std::uint32_t off = header_.free_list;
        if (!valid_page_offset(off, file_size_)) throw corrupted("free list");
        std::array<std::uint8_t, kPageSize> buf;
        store_.read(off, buf.data());
        std::uint32_t next = get32(buf.data());
        if (next == off || (next != 0 && !valid_page_offset(next, file_size_))) throw corrupted("free list");
        header_.free_list = next;
        return off;
    }
    // Rounds up to a whole page: a file of ten pages and one byte gives offset 11 * kPageSize.
    // file_size_ grows at once, so a second call before the first page is written gets a different
    // page.
    std::uint64_t off = (file_size_ + kPageSize - 1) / kPageSize * kPageSize;
    if (off + kPageSize > 0xFFFFFFFFull) throw Error(ErrorClass::Database, "write error");
    file_size_ = off + kPageSize;
    return std::uint32_t(off);
}

void Tree::release(std::uint32_t off) {
    quiesce();
    std::array<std::uint8_t, kPageSize> buf{};
    put32(buf.data(), header_.free_list);
    mark_sound(off, false);
    drop_runs_at(off);
    store_.write(off, buf.data());
    header_.free_list = off;
    const long at = where_.find(off);
    if (at >= 0) {
        slots_[std::size_t(at)].used = false;
        where_.erase(off);
    }
}

void Tree::commit() {
    quiesce();
    // The version wraps from 65535 to 0. The node pages have been written by now, so the header's
    // root and free list name pages already in the store. Raising changes_ makes cursors seek
    // their item again.
    header_.version = std::uint16_t(header_.version + 1);
    std::array<std::uint8_t, kPageSize> buf;
    encode_header(header_, buf.data());
    store_.write(0, buf.data());
    ++changes_;
}

void Tree::require_writable() const {
    if (header_.read_only()) {
        Error e(ErrorClass::Database, "index file corrupted");
        e.operation = "read-only index";
        throw e;
    }
}

int Tree::min_items() const {
    // For max_items 15 and half_page 10 the result is 7. A page of 6, its separator and a sibling
    // of 7 then merge into 14 items, which fits.
    return std::max(1, std::min<int>(header_.half_page, header_.max_items / 2));
}

bool Tree::contains(const std::uint8_t* key, std::uint32_t recno) {
    Cursor c(*this);
    return c.seek(key, key_size(), recno) && c.recno() == recno &&
           std::memcmp(c.key(), key, std::size_t(key_size())) == 0;
}

bool Tree::insert(const std::uint8_t* key, std::uint32_t recno) {
    require_writable();
    if (!insert_item(key, recno)) return false;
    commit();
    return true;
}

bool Tree::erase(const std::uint8_t* key, std::uint32_t recno) {
    require_writable();
    if (!erase_item(key, recno)) return false;
    commit();
    return true;
}

// One commit covers both steps, so the version rises once. An absent old item is no error; the
// result speaks of the insert alone, and false can come back after the old item has been removed.
bool Tree::move(const std::uint8_t* old_key, const std::uint8_t* new_key, std::uint32_t recno) {
    require_writable();
    bool erased = erase_item(old_key, recno);
    bool inserted = insert_item(new_key, recno);
    if (erased || inserted) commit();
    return inserted;
}

bool Tree::insert_item(const std::uint8_t* key, std::uint32_t recno) {
    const int ks = key_size();
    if (header_.unique) {
        Cursor c(*this);
        // Record number 0 is the lowest there is, so this finds the first item with the key,
        // whatever its own record number.
        if (c.seek(key, ks, 0) && std::memcmp(c.key(), key, std::size_t(ks)) == 0) return false;
    }
    Descent d = descend(key, recno);
    if (d.found) return false;
    std::vector<Step>& path = d.path;
    std::uint32_t off = d.off;
    const int pos = d.pos;

    Node node = decode_node(page(off), layout_);
    node.insert_item(pos, key, recno, ks);
    // An item that is not found ends its descent in a leaf, so the new child is zero. It keeps the
    // rule of one child more than items.
    node.child.insert(node.child.begin() + pos, 0);
    while (node.count() > layout_.max_items) {
        // With max_items 4 and five items, mid is 2: items 0 and 1 with children 0 to 2 stay left,
        // item 2 moves up, and items 3 and 4 with children 3 to 5 go right.
        const int n = node.count();
        const int mid = n / 2;
        Node left, right;
        left.child.assign(node.child.begin(), node.child.begin() + mid + 1);
        left.recno.assign(node.recno.begin(), node.recno.begin() + mid);
        left.keys.assign(node.keys.begin(), node.keys.begin() + std::ptrdiff_t(mid) * ks);
        right.child.assign(node.child.begin() + mid + 1, node.child.end());
        right.recno.assign(node.recno.begin() + mid + 1, node.recno.end());
        right.keys.assign(node.keys.begin() + std::ptrdiff_t(mid + 1) * ks, node.keys.end());
        // Copied out, since node is reused for the parent below while up still points at the key.
        std::string up_key(reinterpret_cast<const char*>(node.key(mid, ks)), std::size_t(ks));
        std::uint32_t up_rec = node.recno[std::size_t(mid)];
        const auto* up = reinterpret_cast<const std::uint8_t*>(up_key.data());

        std::uint32_t right_off = allocate();
        write_node(right_off, right);
        write_node(off, left);
        if (path.empty()) {
            // The old root page keeps the left half and a new root goes above both. The leaves all
            // get one level deeper together, so height_ stays true for each of them.
            Node root;
            root.child = {off, right_off};
            root.insert_item(0, up, up_rec, ks);
            std::uint32_t root_off = allocate();
            write_node(root_off, root);
            header_.root = root_off;
            ++height_;
            return true;
        }
        Step parent = path.back();
        path.pop_back();
        node = decode_node(page(parent.off), layout_);
        // parent.pos is the child the descent took, now the left half, so the separator goes in at
        // that position and the right page just after it. The loop ends when the parent fits.
        node.insert_item(parent.pos, up, up_rec, ks);
        node.child.insert(node.child.begin() + parent.pos + 1, right_off);
        off = parent.off;
    }
    write_node(off, node);
    return true;
}

// Stops at an interior page when the item is a separator there, otherwise at the leaf where it
// belongs. path holds the ancestors of that page, not the page itself, with the child index taken
// in each.
Tree::Descent Tree::descend(const std::uint8_t* key, std::uint32_t recno) {
    const int ks = key_size();
    Descent d;
    d.off = header_.root;
    Bound lo, hi;
    for (int depth = 1;; ++depth) {
        PageView v(page(d.off), layout_);
        check_bounds(v, lo, hi, ks);
        d.pos = lower_bound(v, key, ks, recno, ks);
        d.found = d.pos < v.count() && item_vs_target(v, d.pos, key, ks, recno, ks) == 0;
        if (v.leaf() && depth != height_) throw corrupted("leaf depth");
        if (d.found || v.leaf()) return d;
        if (depth >= height_) throw corrupted("leaf depth");
        // At position 0 the lower bound from further up still holds, and at the last child the
        // upper one does, so just the sides with a nearer separator are replaced.
        if (d.pos > 0) lo.take(v, d.pos - 1, ks);
        if (d.pos < v.count()) hi.take(v, d.pos, ks);
        d.path.push_back({d.off, d.pos});
        d.off = v.child(d.pos);
    }
}

bool Tree::erase_item(const std::uint8_t* key, std::uint32_t recno) {
    const int ks = key_size();
    Descent d = descend(key, recno);
    if (!d.found) return false;
    std::vector<Step>& path = d.path;
    std::uint32_t off = d.off;
    const int pos = d.pos;

    Node node = decode_node(page(off), layout_);
    if (!node.leaf()) {
        // Replace the item by its predecessor, the last item of the
        // rightmost leaf of its left subtree, and remove that one instead.
        path.push_back({off, pos});
        std::uint32_t found_off = off;
        std::uint32_t o = node.child[std::size_t(pos)];
        // path now ends with the page of the item, so its size is that page's depth and the child
        // is one below: an item found in the root gives size 1 and depth 2.
        for (int depth = int(path.size()) + 1;; ++depth) {
            PageView v(page(o), layout_);
            if (v.leaf()) {
                if (depth != height_) throw corrupted("leaf depth");
                break;
            }
            if (depth >= height_) throw corrupted("leaf depth");
            path.push_back({o, v.count()});
            o = v.child(v.count());
        }
        Node leaf = decode_node(page(o), layout_);
        if (leaf.count() == 0) throw corrupted("empty page");
        const int last = leaf.count() - 1;
        std::memcpy(node.keys.data() + std::size_t(pos) * ks, leaf.key(last, ks), std::size_t(ks));
        node.recno[std::size_t(pos)] = leaf.recno[std::size_t(last)];
        write_node(found_off, node);
        leaf.erase_item(last, ks);
        leaf.child.pop_back();
        node = std::move(leaf);
        off = o;
    } else {
        node.erase_item(pos, ks);
        node.child.erase(node.child.begin() + pos);
    }

    const int min = min_items();
    // The root has no parent in path and may hold fewer. A round borrows and returns, or merges
    // and goes on with the parent, which has lost an item.
    while (!path.empty() && node.count() < min) {
        Step parent_step = path.back();
        path.pop_back();
        Node parent = decode_node(page(parent_step.off), layout_);
        const int ci = parent_step.pos;
        if (parent.count() == 0) break;  // a one-child page of another tool: nothing to borrow
        if (ci > 0) {
            std::uint32_t left_off = parent.child[std::size_t(ci - 1)];
            Node left = decode_node(page(left_off), layout_);
            // With min 2, left 1 2 3, separator 4 and this page 5: 4 comes down and 3 goes up,
            // giving 1 2, 3, 4 5. The child after 3 moves along, as its keys lie between 3 and 4.
            if (left.count() > min) {
                // Borrow through the separator from the left sibling.
                node.insert_item(0, parent.key(ci - 1, ks), parent.recno[std::size_t(ci - 1)], ks);
                node.child.insert(node.child.begin(), left.child.back());
                const int l = left.count() - 1;
                std::memcpy(parent.keys.data() + std::size_t(ci - 1) * ks, left.key(l, ks), std::size_t(ks));
                parent.recno[std::size_t(ci - 1)] = left.recno[std::size_t(l)];
                left.erase_item(l, ks);
                left.child.pop_back();
                write_node(left_off, left);
                write_node(off, node);
                write_node(parent_step.off, parent);
                return true;
            }
        }
        if (ci < parent.count()) {
            std::uint32_t right_off = parent.child[std::size_t(ci + 1)];
            Node right = decode_node(page(right_off), layout_);
            // The mirror case: page 1, separator 2 and right 3 4 5 become 1 2, 3, 4 5, and the
            // right page's first child becomes this page's last.
            if (right.count() > min) {
                node.insert_item(node.count(), parent.key(ci, ks), parent.recno[std::size_t(ci)], ks);
                node.child.push_back(right.child.front());
                std::memcpy(parent.keys.data() + std::size_t(ci) * ks, right.key(0, ks), std::size_t(ks));
                parent.recno[std::size_t(ci)] = right.recno[0];
                right.erase_item(0, ks);
                right.child.erase(right.child.begin());
                write_node(right_off, right);
                write_node(off, node);
                write_node(parent_step.off, parent);
                return true;
            }
            // Merge the right sibling into this page.
            node.insert_item(node.count(), parent.key(ci, ks), parent.recno[std::size_t(ci)], ks);
            node.recno.insert(node.recno.end(), right.recno.begin(), right.recno.end());
            node.keys.insert(node.keys.end(), right.keys.begin(), right.keys.end());
            node.child.insert(node.child.end(), right.child.begin(), right.child.end());
            // Separator ci has gone down into the merged page, and child ci + 1 is the sibling it
            // absorbed, so both leave the parent. The merged page is written before the sibling is
            // released.
            parent.erase_item(ci, ks);
            parent.child.erase(parent.child.begin() + ci + 1);
            write_node(off, node);
            release(right_off);
        } else {
            // Last child: merge into the left sibling (which has exactly min).
            std::uint32_t left_off = parent.child[std::size_t(ci - 1)];
            Node left = decode_node(page(left_off), layout_);
            left.insert_item(left.count(), parent.key(ci - 1, ks), parent.recno[std::size_t(ci - 1)], ks);
            left.recno.insert(left.recno.end(), node.recno.begin(), node.recno.end());
            left.keys.insert(left.keys.end(), node.keys.begin(), node.keys.end());
            left.child.insert(left.child.end(), node.child.begin(), node.child.end());
            parent.erase_item(ci - 1, ks);
            parent.child.erase(parent.child.begin() + ci);
            write_node(left_off, left);
            release(off);
        }
        // So far the parent has changed in memory alone; the next round or the write after the
        // loop stores it.
        node = std::move(parent);
        off = parent_step.off;
    }
    if (path.empty() && node.count() == 0 && !node.leaf()) {
        // The root lost its last separator: its only child becomes the root.
        header_.root = node.child[0];
        --height_;
        release(off);
    } else {
        write_node(off, node);
    }
    return true;
}

// Walks in key order with a stack of its own, comparing separators and leaf items in one sequence,
// so a break in order between pages shows too.
Tree::Stats Tree::check(bool strict) {
    Stats st;
    std::unordered_set<std::uint32_t> seen;
    std::string last_key;
    std::uint32_t last_rec = 0;
    bool have_last = false;
    const int ks = key_size();

    struct Visit {
        std::uint32_t off;
        int depth;
        int next;  // next child to visit
    };
    std::vector<Visit> stack;
    auto enter = [&](std::uint32_t off, int depth) {
        if (depth > height_) throw corrupted("leaf depth");
        if (!seen.insert(off).second) throw corrupted("page reached twice");
        PageView v(page(off), layout_);
        ++st.pages;
        if (v.leaf() && depth != height_) throw corrupted("leaf depth");
        if (strict && depth > 1 && v.count() < min_items()) throw corrupted("page below half");
        stack.push_back({off, depth, 0});
    };
    auto emit = [&](const PageView& v, int i) {
        if (have_last && compare_item(reinterpret_cast<const std::uint8_t*>(last_key.data()), last_rec,
                                      v.key(i), v.recno(i), ks) >= 0)
            throw corrupted("key order");
        last_key.assign(reinterpret_cast<const char*>(v.key(i)), std::size_t(ks));
        last_rec = v.recno(i);
        have_last = true;
        ++st.keys;
    };
    enter(header_.root, 1);
    while (!stack.empty()) {
        Visit& top = stack.back();
        PageView v(page(top.off), layout_);
        if (v.leaf()) {
            for (int i = 0; i < v.count(); ++i) emit(v, i);
            stack.pop_back();
            continue;
        }
        if (top.next > v.count()) {
            stack.pop_back();
            continue;
        }
        // A page with 2 items goes child 0, item 0, child 1, item 1, child 2; next is then 3, past
        // count(), and the page is popped.
        if (top.next > 0) emit(v, top.next - 1);
        std::uint32_t child = v.child(top.next);
        int depth = top.depth + 1;
        // next moves on, and child and depth are copied, before enter(), whose push may move the
        // stack and leave top dangling.
        ++top.next;
        enter(child, depth);
    }
    std::array<std::uint8_t, kPageSize> buf;
    for (std::uint32_t f = header_.free_list; f != 0;) {
        if (!valid_page_offset(f, file_size_) || !seen.insert(f).second) throw corrupted("free list");
        ++st.free_pages;
        store_.read(f, buf.data());
        f = get32(buf.data());
    }
    return st;
}

// ---- cursor ----------------------------------------------------------------

const std::uint8_t* Cursor::descend_edge(std::uint32_t off, int depth, bool leftmost) {
    // Extends path_ from off, which sits at the given depth, down one edge to a leaf. Going right,
    // an interior page gets position count(), its last child. An empty leaf gets 0 or -1, both
    // outside its items, and settle() climbs from there.
    for (;; ++depth) {
        if (depth > tree_->height_) throw corrupted("leaf depth");
        const std::uint8_t* p = tree_->page(off);
        PageView v(p, tree_->layout_);
        if (v.leaf()) {
            if (depth != tree_->height_) throw corrupted("leaf depth");
            path_.push_back({off, leftmost ? 0 : v.count() - 1});
            return p;
        }
        int pos = leftmost ? 0 : v.count();
        path_.push_back({off, pos});
        off = v.child(pos);
    }
}

bool Cursor::settle() {
    // Forward settling: climb while the frame has run past its items.
    while (!path_.empty()) {
        Frame& top = path_.back();
        const std::uint8_t* p = tree_->page(top.off);
        PageView v(p, tree_->layout_);
        // An interior position names both the child taken and the item just after it. Leaving
        // child 2 forward thus lands on item 2; backward, one is subtracted and it is item 1. From
        // child 0 that gives -1 and the climb goes on.
        if (top.pos >= 0 && top.pos < v.count()) {
            take_key(v.key(top.pos));
            recno_ = v.recno(top.pos);
            valid_ = true;
            seen_changes_ = tree_->changes_;
            leaf_ = v.leaf() ? p : nullptr;
            leaf_loads_ = tree_->loads_;
            return true;
        }
        if (top.pos < 0) {
            // Backward: the item before the child we came from.
            path_.pop_back();
            if (path_.empty()) break;
            path_.back().pos -= 1;
            continue;
        }
        path_.pop_back();
    }
    valid_ = false;
    leaf_ = nullptr;
    return false;
}

bool Cursor::first() {
    path_.clear();
    descend_edge(tree_->header_.root, 1, true);
    return settle();
}

bool Cursor::last() {
    path_.clear();
    descend_edge(tree_->header_.root, 1, false);
    return settle();
}

bool Cursor::seek(const std::uint8_t* probe, int len, std::uint32_t recno) {
    const int ks = tree_->key_size();
    len = std::clamp(len, 0, ks);
    path_.clear();
    std::uint32_t off = tree_->header_.root;
    Bound lo, hi;
    for (int depth = 1;; ++depth) {
        if (depth > tree_->height_) throw corrupted("leaf depth");
        PageView v(tree_->page(off), tree_->layout_);
        check_bounds(v, lo, hi, ks);
        int pos = lower_bound(v, probe, len, recno, ks);
        // A full key and record number equal to a separator do not stop the descent. It goes on
        // into the subtree before the separator, ends past the last item of a leaf, and settle()
        // climbs back to the match.
        path_.push_back({off, pos});
        if (v.leaf()) {
            if (depth != tree_->height_) throw corrupted("leaf depth");
            break;
        }
        if (pos > 0) lo.take(v, pos - 1, ks);
        if (pos < v.count()) hi.take(v, pos, ks);
        off = v.child(pos);
    }
    return settle();
}

bool Cursor::refresh() {
    if (seen_changes_ == tree_->changes_) return true;
    save_key();
    // seek() overwrites key_, so it gets a copy as its probe. save_key() comes first, because the
    // key may still be lying in a page.
    const std::array<std::uint8_t, kMaxKeySize> k = key_;
    std::uint32_t r = recno_;
    seek(k.data(), int(key_size()), r);
    // When the item is gone the cursor now stands on its successor.
    return valid_ && recno_ == r && std::memcmp(key_.data(), k.data(), key_size()) == 0;
}

bool Cursor::step_in_leaf(int delta) {
    // The leaf pointer is good while nothing has been loaded or committed since it was taken. A
    // false return has changed nothing, so the caller can go the long way from the same position.
    if (!leaf_ || leaf_loads_ != tree_->loads_ || seen_changes_ != tree_->changes_) return false;
    Frame& top = path_.back();
    PageView v(leaf_, tree_->layout_);
    int pos = top.pos + delta;
    if (pos < 0 || pos >= v.count()) return false;
    top.pos = pos;
    defer_key(v.key(pos));
    recno_ = v.recno(pos);
    return true;
}

bool Cursor::step_next() {
    if (!valid_) return false;
    if (step_in_leaf(1)) return true;
    // When the item is gone, refresh() already stands on its successor, which is the next item;
    // one more step would skip it.
    if (!refresh()) return valid_;
    // The cursor stands on its item in an unchanged tree. Each page on the
    // way to the next item is looked up once; the item left stays readable
    // through key() (the tree saves it before its page goes), so the order
    // check needs no copy of it.
    const int ks = tree_->key_size();
    Frame& top = path_.back();
    const std::uint8_t* p = leaf_ && leaf_loads_ == tree_->loads_ ? leaf_ : tree_->page(top.off);
    PageView v(p, tree_->layout_);
    const std::uint8_t* at = nullptr;  // the page of the next item, and its position there
    int pos = 0;
    if (!v.leaf()) {
        // From a separator down to the first item of the subtree after it.
        top.pos += 1;
        // The child is read before the call, which grows path_ and may load over this page, so top
        // and v must not be used after it.
        at = descend_edge(v.child(top.pos), int(path_.size()) + 1, true);
        if (get16(at) == 0) at = nullptr;  // an empty leaf: the general climb below
    } else if (++top.pos < v.count()) {
        at = p;
        pos = top.pos;
    } else {
        // From a leaf's last item up to the separator after the child.
        leaf_ = nullptr;
        path_.pop_back();
        while (!path_.empty()) {
            const Frame& f = path_.back();
            const std::uint8_t* q = tree_->page(f.off);
            if (f.pos < get16(q)) {
                at = q;
                pos = f.pos;
                break;
            }
            path_.pop_back();
        }
        if (!at) {
            valid_ = false;
            return false;
        }
    }
    if (!at) {
        std::memcpy(before_.data(), key(), key_size());
        const std::uint32_t before_rec = recno_;
        if (!settle()) return false;
        if (compare_item(before_.data(), before_rec, key(), recno_, ks) >= 0) throw corrupted("key order");
        return true;
    }
    PageView w(at, tree_->layout_);
    const std::uint8_t* k = w.key(pos);
    const std::uint32_t r = w.recno(pos);
    // Compared before defer_key(), while key() still gives the item being left.
    if (compare_item(key(), recno_, k, r, ks) >= 0) throw corrupted("key order");
    defer_key(k);
    recno_ = r;
    valid_ = true;
    seen_changes_ = tree_->changes_;
    leaf_ = w.leaf() ? at : nullptr;
    leaf_loads_ = tree_->loads_;
    return true;
}

// Collects up to max record numbers after the cursor's item without moving the cursor. A span
// gives the page, the first position there and the index in out where its numbers begin; it covers
// at least one number, so room for max spans is enough. in_leaf counts those from the cursor's own
// leaf.
int Cursor::batch_ahead(std::uint32_t* out, int max, Span* spans, int& span_count, int& in_leaf) {
    in_leaf = span_count = 0;
    if (!leaf_ || leaf_loads_ != tree_->loads_ || seen_changes_ != tree_->changes_) return 0;
    // The steps of step_next() on a copy of the path; no page is loaded, so
    // the page pointers stay valid throughout.
    const int ks = tree_->key_size();
    std::vector<Frame>& f = scratch_;
    f.assign(path_.begin(), path_.end());
    const std::uint8_t* p = leaf_;  // the page of f.back()
    const std::uint8_t* last_key = key();
    std::uint32_t last_rec = recno_;
    int n = 0, ns = 0;
    bool first_leaf = true;
    for (;;) {
        // p is a leaf: the rest of it (its order was checked with the page).
        Frame& top = f.back();
        // With 10 items, position 3 and max 4, min(6, 4) = 4 are taken. At position 9 nothing is
        // left and k is 0.
        const int k = std::min(int(get16(p)) - top.pos - 1, max - n);
        if (k > 0) {
            spans[ns++] = {top.off, top.pos + 1, n};
            // The table holds 2-byte offsets of the items. In an item the child takes 4 bytes, the
            // record number the next 4, and the key starts at 8.
            const std::uint8_t* table = p + 2 + 2 * (top.pos + 1);
            std::uint32_t* o = out + n;
            if (const std::uint32_t* listed = tree_->listed_recnos(p))
                std::memcpy(o, listed + top.pos + 1, std::size_t(k) * sizeof *o);
            else
                for (int i = 0; i < k; ++i) o[i] = get32(p + get16(table + 2 * i) + 4);
            n += k;
            top.pos += k;
            const std::uint8_t* item = p + get16(p + 2 + 2 * top.pos);
            last_key = item + 8;
            last_rec = get32(item + 4);
        }
        if (first_leaf) in_leaf = n;
        first_leaf = false;
        if (n == max) break;
        // Up to the separator after this leaf.
        f.pop_back();
        const std::uint8_t* q = nullptr;
        while (!f.empty()) {
            q = tree_->at_hand(f.back().off);
            if (!q) break;
            if (f.back().pos < get16(q)) break;
            f.pop_back();
        }
        if (f.empty() || !q) break;  // the end of the index, or a page not at hand
        // The separator, then down the left edge of the subtree after it
        // to the next leaf's first item.
        const std::uint8_t* sep = q + get16(q + 2 + 2 * f.back().pos);
        // step_next() makes the same comparison and throws; here the batch just ends before the
        // item that is out of order.
        if (compare_item(last_key, last_rec, sep + 8, get32(sep + 4), ks) >= 0) break;
        spans[ns++] = {f.back().off, f.back().pos, n};
        out[n++] = get32(sep + 4);
        last_key = sep + 8;
        last_rec = get32(sep + 4);
        if (n == max) break;
        f.back().pos += 1;
        std::uint32_t child = get32(q + get16(q + 2 + 2 * f.back().pos));
        bool leaf_reached = false;
        for (int depth = int(f.size()) + 1; depth <= tree_->height_; ++depth) {
            const std::uint8_t* c = tree_->at_hand(child);
            if (!c) break;
            PageView w(c, tree_->layout_);
            if (w.leaf()) {
                if (depth == tree_->height_ && w.count() > 0) {
                    // Position -1 stands before the first item, so the next round's count - (-1) -
                    // 1 covers the whole leaf.
                    f.push_back({child, -1});
                    p = c;
                    leaf_reached = true;
                }
                break;
            }
            f.push_back({child, 0});
            child = w.child(0);
        }
        if (!leaf_reached) {
            // Stepping on from the separator is left to step_next().
            break;
        }
        const std::uint8_t* first = p + get16(p + 2);
        if (compare_item(last_key, last_rec, first + 8, get32(first + 4), ks) >= 0) break;
    }
    span_count = ns;
    return n;
}

// Turns a place taken from a span into a full cursor position. A span holds no path, so the key is
// read from the page and sought from the root; landing on another record number is an error.
void Cursor::go_to(Where w) {
    const int ks = tree_->key_size();
    PageView v(tree_->page(w.off), tree_->layout_);
    if (w.pos < 0 || w.pos >= v.count()) throw corrupted("walk position");
    std::array<std::uint8_t, kMaxKeySize> k;
    std::memcpy(k.data(), v.key(w.pos), std::size_t(ks));
    const std::uint32_t r = v.recno(w.pos);
    if (!seek(k.data(), ks, r) || recno_ != r) throw corrupted("walk position");
}

bool Cursor::prev() {
    if (!valid_) return false;
    if (step_in_leaf(-1)) return true;
    // When the item is gone, the cursor is on its successor, and the step back from there gives
    // the item before the lost one. With no successor, that is the last item.
    if (!refresh()) {
        if (!valid_) return last();
    }
    save_key();
    std::memcpy(before_.data(), key_.data(), key_size());
    const std::uint32_t before_rec = recno_;
    Frame& top = path_.back();
    PageView v(tree_->page(top.off), tree_->layout_);
    // The item before a separator is the last one in the subtree of child top.pos. In a leaf the
    // position may become -1, which settle() resolves by climbing.
    if (!v.leaf()) {
        std::uint32_t child = v.child(top.pos);
        descend_edge(child, int(path_.size()) + 1, false);
    } else {
        top.pos -= 1;
    }
    if (!settle()) return false;
    if (compare_item(key(), recno_, before_.data(), before_rec,
                     tree_->key_size()) >= 0)
        throw corrupted("key order");
    return true;
}

}  // namespace xb::ntx
