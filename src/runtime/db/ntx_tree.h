// The B-tree inside an NTX file: search, insert, delete and ordered cursors.
//
// Tree works on a PageStore (the file, or memory in tests) and keeps a small
// fixed-size page cache, so its memory does not depend on the index size.
// Every page is checked when it is read (item count, offset table, child
// pointers, key order within the page and against the separators above it,
// depth against the tree height, which also stops cycles; a tree that is
// the file's only user checks a page once, and again only after it wrote or
// freed it, which costs one bit per page); a failed check
// raises the database error "index file corrupted" and leaves the file as it
// was. Updates keep the classic B-tree invariants: every key once, interior
// items carry real record numbers, a non-root page never falls below half
// full, freed pages go on the free list. Pages are written through at once
// (the header, with its version counter, after every change); loads that go
// forward page by page read ahead, so a walk of a bulk-built file makes few
// reads, and a walk reads its next run in the background (ntx_prefetch.h).
// A Tree is used by one thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/db/ntx_format.h"
#include "runtime/db/ntx_prefetch.h"
#include "runtime/os/file.h"

namespace xb::ntx {

// Where the pages live. read() of a page that is not wholly inside the
// store raises corrupted(); write() may extend the store.
class PageStore {
public:
    virtual ~PageStore() = default;
    virtual std::uint64_t size() const = 0;
    virtual void read(std::uint32_t off, std::uint8_t* page) = 0;
    // count consecutive pages at off, all inside the store.
    virtual void read_pages(std::uint32_t off, std::uint8_t* pages, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) read(off + std::uint32_t(i * kPageSize), pages + i * kPageSize);
    }
    virtual void write(std::uint32_t off, const std::uint8_t* page) = 0;
    // count consecutive pages at off; stores may do it in one call.
    virtual void write_pages(std::uint32_t off, const std::uint8_t* pages, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) write(off + std::uint32_t(i * kPageSize), pages + i * kPageSize);
    }
    virtual void sync() = 0;
};

class MemoryPageStore : public PageStore {
public:
    MemoryPageStore() = default;
    explicit MemoryPageStore(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void read(std::uint32_t off, std::uint8_t* page) override;
    void write(std::uint32_t off, const std::uint8_t* page) override;
    void sync() override {}
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class FilePageStore : public PageStore {
public:
    explicit FilePageStore(File file) : file_(std::move(file)), size_(file_.size()) {}
    std::uint64_t size() const override { return size_; }
    void read(std::uint32_t off, std::uint8_t* page) override;
    void read_pages(std::uint32_t off, std::uint8_t* pages, std::size_t count) override;
    void write(std::uint32_t off, const std::uint8_t* page) override;
    void write_pages(std::uint32_t off, const std::uint8_t* pages, std::size_t count) override;
    // Only after a write: closing an index that was only read costs no
    // flush of the disk.
    void sync() override {
        if (!written_) return;
        file_.sync();
        written_ = false;
    }
    File& file() { return file_; }

private:
    File file_;
    std::uint64_t size_;
    bool written_ = false;  // since the last sync
};

class Cursor;

// Page offset -> cache slot: open addressing with linear probing in a
// power-of-two table at most half full (a lookup is a multiply and a few
// compares, with no allocation when pages come and go). Offset 0, the
// header, is never cached and marks an empty entry.
class SlotMap {
public:
    void reserve(std::size_t entries) {
        std::size_t cap = 16;
        while (cap < 2 * entries) cap *= 2;
        offs_.assign(cap, 0);
        slots_.assign(cap, 0);
        mask_ = cap - 1;
    }
    // The slot of off, or -1.
    long find(std::uint32_t off) const {
        for (std::size_t i = home(off);; i = (i + 1) & mask_) {
            if (offs_[i] == off) return long(slots_[i]);
            if (offs_[i] == 0) return -1;
        }
    }
    void put(std::uint32_t off, std::size_t slot) {
        std::size_t i = home(off);
        while (offs_[i] != 0 && offs_[i] != off) i = (i + 1) & mask_;
        offs_[i] = off;
        slots_[i] = std::uint32_t(slot);
    }
    void erase(std::uint32_t off) {
        std::size_t i = home(off);
        while (offs_[i] != off) {
            if (offs_[i] == 0) return;
            i = (i + 1) & mask_;
        }
        // Shift back the entries after it that would no longer be found.
        for (std::size_t j = (i + 1) & mask_; offs_[j] != 0; j = (j + 1) & mask_) {
            const std::size_t h = home(offs_[j]);
            const bool stays = i <= j ? (h > i && h <= j) : (h > i || h <= j);
            if (stays) continue;
            offs_[i] = offs_[j];
            slots_[i] = slots_[j];
            i = j;
        }
        offs_[i] = 0;
    }

private:
    std::size_t home(std::uint32_t off) const {
        return std::size_t((std::uint64_t(off / kPageSize) * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    std::vector<std::uint32_t> offs_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

// Writes an empty index (the header plus one empty root page) into an empty
// store.
void format_empty(PageStore& store, Header header);

class Tree {
public:
    // Reads and checks the header and the path to the first leaf. With
    // sole_writer (the file is open by this process alone) a page that
    // passed its check is not checked again when it is read back after
    // leaving the cache, unless this tree wrote or freed it since: nothing
    // else can have changed it.
    explicit Tree(PageStore& store, std::size_t cache_pages = 256, bool sole_writer = false);

    const Header& header() const { return header_; }
    const Layout& layout() const { return layout_; }
    int key_size() const { return layout_.key_size; }
    int height() const { return height_; }
    // Changes since the tree was opened; cursors use it to notice updates.
    std::uint64_t changes() const { return changes_; }

    // False when the item is already there (or, for a unique index, when
    // its key is); raises corrupted() for a damaged file and "index file
    // corrupted" also for a read-only (conditional or temporary) file.
    bool insert(const std::uint8_t* key, std::uint32_t recno);
    // False when the item is not there.
    bool erase(const std::uint8_t* key, std::uint32_t recno);
    bool contains(const std::uint8_t* key, std::uint32_t recno);
    // A record's key changed: erase and insert as one change of the file.
    bool move(const std::uint8_t* old_key, const std::uint8_t* new_key, std::uint32_t recno);

    struct Stats {
        std::uint64_t keys = 0;
        std::uint64_t pages = 0;
        std::uint64_t free_pages = 0;
    };
    // Walks every page once: order of all keys, equal depth of all leaves,
    // no page reached twice, free pages disjoint from the tree, every
    // non-root page at least half full when strict. Raises corrupted().
    Stats check(bool strict = false);

    // The cached, checked page at off; valid until the next page() call.
    const std::uint8_t* page(std::uint32_t off);

    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree();

private:
    friend class Cursor;
    struct Slot {
        std::uint32_t off = 0;
        bool used = false;
        bool referenced = false;
        std::unique_ptr<std::uint8_t[]> data;
    };
    bool insert_item(const std::uint8_t* key, std::uint32_t recno);
    bool erase_item(const std::uint8_t* key, std::uint32_t recno);
    struct Step {
        std::uint32_t off;
        int pos;
    };
    // The way from the root to the item (key, recno), every page checked
    // against the separators above it: the pages passed and the positions
    // taken there, the page it ends in and the position in it. found: the
    // item is there (in a leaf or an interior page); else off is the leaf
    // where it would go.
    struct Descent {
        std::vector<Step> path;
        std::uint32_t off = 0;
        int pos = 0;
        bool found = false;
    };
    Descent descend(const std::uint8_t* key, std::uint32_t recno);
    std::uint8_t* cache_slot(std::uint32_t off);
    // Puts a page's bytes into a free or evicted slot; checks it first
    // unless known sound (corrupted() when the check fails).
    std::uint8_t* install(std::uint32_t off, const std::uint8_t* bytes);
    void write_node(std::uint32_t off, const Node& node);
    std::uint32_t allocate();
    void release(std::uint32_t off);
    void commit();
    void require_writable() const;
    int min_items() const;

    PageStore& store_;
    Header header_;
    Layout layout_;
    int height_ = 1;
    std::uint64_t changes_ = 0;
    std::uint64_t file_size_ = 0;
    std::vector<Slot> slots_;
    SlotMap where_;
    std::size_t hand_ = 0;
    std::uint64_t loads_ = 0;  // pages read into the cache: a pointer from page() stays valid while unchanged
    std::uint32_t last_load_ = 0;         // a load right after it reads ahead (walks)
    // The last two runs read ahead by a walk (a walk climbs from the leaves
    // of one run into interior pages of the next and back): pages [off, off
    // + count pages), bit i of checked set once page i passed its check.
    struct Run {
        std::vector<std::uint8_t> bytes;
        std::uint32_t off = 0;
        std::size_t count = 0;
        std::uint64_t checked = 0;
        std::uint64_t seq = 0;  // newer runs have larger numbers
        // Bit i set: recnos holds, from entry i * recno_stride on, the
        // record numbers of leaf page i (read and checked by a reader).
        std::vector<std::uint32_t> recnos;
        std::uint64_t listed = 0;
        std::size_t recno_stride = 0;
    };
    Run runs_[2];
    std::uint64_t run_seq_ = 0;
    Run* run_of(std::uint32_t off);
    // Page off of run r, checked when first asked for (corrupted() when it
    // fails), so a free page inside the run costs nothing until read.
    std::uint8_t* run_page(Run& r, std::uint32_t off);
    // The page at off when the cache or a run holds it and it passes its
    // check; null otherwise (nothing read, nothing raised).
    const std::uint8_t* at_hand(std::uint32_t off);
    // The record numbers of the items of leaf page, one at_hand() gave, in
    // item order, when a reader listed them; null otherwise.
    const std::uint32_t* listed_recnos(const std::uint8_t* page) const;
    // The older run, emptied, for reading a new one into.
    Run& fresh_run();
    void drop_run(Run& r);
    void drop_runs_at(std::uint32_t off);  // a page written or freed
    // Waits for a background read and forgets it; before every write.
    void quiesce();
    // The runs being read in the background: pages [off, off + count pages)
    // on reader (made on the first walk).
    struct Ahead {
        std::unique_ptr<RunPrefetch> reader;
        std::uint32_t off = 0;
        std::size_t count = 0;
    };
    void start_prefetch();
    // Makes the run a has read, which holds off, one of the walk's runs.
    std::uint8_t* adopt_prefetched(Ahead& a, std::uint32_t off);
    // With sole_writer: one bit per page of the file, set once the page is
    // known sound (one bit per KB of index, so it stays small).
    bool sole_writer_ = false;
    std::vector<std::uint64_t> sound_;
    bool known_sound(std::uint32_t off) const {
        const std::size_t i = off / kPageSize;
        return i / 64 < sound_.size() && (sound_[i / 64] >> (i % 64) & 1u);
    }
    void mark_sound(std::uint32_t off, bool sound);
    // The cursor whose key still points into a cached page; it copies the
    // key out before any slot is overwritten.
    Cursor* pending_ = nullptr;
    void save_pending_key();
    // Last, so that the readers stop before anything they read goes away.
    // Four runs of 64 pages ahead keep a walk through long keys (the fewest
    // items a page) fed when a reader waits for its processor.
    Ahead ahead_[4];
};

// A position in key order. The cursor stands on one item or is off the end
// (valid() false). After the tree changed it finds its place again from the
// item it stood on. Walking checks that every item follows the last one.
class Cursor {
public:
    explicit Cursor(Tree& tree) : tree_(&tree) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() {
        if (registered_) tree_->pending_ = nullptr;
    }

    bool first();
    bool last();
    // A step inside the leaf the cursor stands in (the common case of a
    // walk) reads the item in place and leaves the key in the page. False
    // (and the cursor unmoved) when the next item lies outside the leaf.
    bool next_in_leaf() {
        if (leaf_ && leaf_loads_ == tree_->loads_ && seen_changes_ == tree_->changes_) {
            Frame& top = path_.back();
            const int pos = top.pos + 1;
            if (pos < get16(leaf_)) {
                top.pos = pos;
                const std::uint8_t* item = leaf_ + get16(leaf_ + 2 + 2 * pos);
                recno_ = get32(item + 4);
                defer_key(item + 8);
                return true;
            }
        }
        return false;
    }
    bool next() { return next_in_leaf() || step_next(); }
    // Moves k items on inside the cursor's leaf (batch_ahead() counted
    // them), with the tree unchanged.
    void advance_in_leaf(int k) {
        Frame& top = path_.back();
        top.pos += k;
        const std::uint8_t* item = leaf_ + get16(leaf_ + 2 + 2 * top.pos);
        recno_ = get32(item + 4);
        defer_key(item + 8);
    }
    // Where an item stands: its page and its position there.
    struct Where {
        std::uint32_t off;
        int pos;
    };
    // A run of items taken by batch_ahead(): items first, first + 1, ...
    // of its output stand at positions pos, pos + 1, ... of page off.
    struct Span {
        std::uint32_t off;
        int pos;
        int first;
    };
    // For walks, across leaves: the record numbers of up to max items that
    // follow the cursor's in key order, without moving, reading only pages
    // the tree holds already (its cache and the runs read ahead), each
    // checked before its keys are used. It stops before a page not at hand
    // or failing its check, an item out of order or a leaf too deep, so the
    // step that reaches it reports the damage as next() does. spans tell
    // where the items stand (at most max of them), for go_to(); in_leaf
    // counts those in the cursor's leaf (advance_in_leaf() reaches them).
    // 0 when it cannot step in place.
    int batch_ahead(std::uint32_t* out, int max, Span* spans, int& span_count, int& in_leaf);
    // Puts the cursor on the item at w, one that batch_ahead() gave with the
    // tree unchanged since.
    void go_to(Where w);
    bool prev();
    // The first item whose key's first len bytes are >= probe and, when len
    // is the whole key, whose record number is >= recno.
    bool seek(const std::uint8_t* probe, int len, std::uint32_t recno = 0);

    bool valid() const { return valid_; }
    std::uint32_t recno() const { return recno_; }
    // Valid until the cursor moves.
    const std::uint8_t* key() const { return in_page_ ? in_page_ : key_.data(); }
    std::string key_string() const { return std::string(reinterpret_cast<const char*>(key()), key_size()); }

private:
    friend class Tree;
    struct Frame {
        std::uint32_t off;
        int pos;
    };
    // Pushes the frames down the leftmost or rightmost edge from off; the
    // leaf reached (valid until the next page lookup).
    const std::uint8_t* descend_edge(std::uint32_t off, int depth, bool leftmost);
    bool climb_forward();
    bool settle();
    bool refresh();
    bool step_in_leaf(int delta);
    bool step_next();

    Tree* tree_;
    std::vector<Frame> path_;
    std::vector<Frame> scratch_;  // batch_ahead's path, kept to spare allocations
    bool valid_ = false;
    std::uint32_t recno_ = 0;
    std::size_t key_size() const { return std::size_t(tree_->key_size()); }
    void take_key(const std::uint8_t* k) {
        in_page_ = nullptr;
        std::memcpy(key_.data(), k, key_size());
    }
    // The key stays in the cached page; the tree has it copied out
    // (save_key) before that page's slot is overwritten.
    void defer_key(const std::uint8_t* k) {
        if (!registered_) {
            if (tree_->pending_) tree_->save_pending_key();
            tree_->pending_ = this;
            registered_ = true;
        }
        in_page_ = k;
    }
    void save_key() {
        if (in_page_) take_key(in_page_);
    }

    std::array<std::uint8_t, kMaxKeySize> key_{};
    const std::uint8_t* in_page_ = nullptr;  // the key in a cached page, or null: key_ holds it
    bool registered_ = false;                // this cursor is the tree's pending_
    std::array<std::uint8_t, kMaxKeySize> before_{};  // the item left by the last step, for the order check
    // The leaf the cursor stands in, while no page was loaded since: steps
    // inside it need no lookup (its keys were checked in order when read).
    const std::uint8_t* leaf_ = nullptr;
    std::uint64_t leaf_loads_ = 0;
    std::uint64_t seen_changes_ = 0;
};

}  // namespace xb::ntx
