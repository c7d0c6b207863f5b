// The B-tree inside an NTX file: search, insert, delete and ordered cursors.
//
// Tree works on a PageStore (the file, or memory in tests) and keeps a small
// fixed-size page cache, so its memory does not depend on the index size.
// Every page is checked when it is read (item count, offset table, child
// pointers, key order within the page and against the separators above it,
// depth against the tree height, which also stops cycles); a failed check
// raises the database error "index file corrupted" and leaves the file as it
// was. Updates keep the classic B-tree invariants: every key once, interior
// items carry real record numbers, a non-root page never falls below half
// full, freed pages go on the free list. Pages are written through at once
// (the header, with its version counter, after every change); loads that go
// forward page by page read ahead, so a walk of a bulk-built file makes few
// reads. A Tree is used by one thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/db/ntx_format.h"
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
    void sync() override { file_.sync(); }
    File& file() { return file_; }

private:
    File file_;
    std::uint64_t size_;
};

// Writes an empty index (the header plus one empty root page) into an empty
// store.
void format_empty(PageStore& store, Header header);

class Tree {
public:
    // Reads and checks the header and the path to the first leaf.
    explicit Tree(PageStore& store, std::size_t cache_pages = 256);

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
    std::uint8_t* cache_slot(std::uint32_t off);
    // Puts a page's bytes into a free or evicted slot; checks it first
    // (corrupted() when the check fails).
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
    std::unordered_map<std::uint32_t, std::size_t> where_;
    std::size_t hand_ = 0;
    std::uint64_t loads_ = 0;  // pages read into the cache: a pointer from page() stays valid while unchanged
    std::uint32_t last_load_ = 0;         // a load right after it reads ahead (walks)
    std::vector<std::uint8_t> ahead_;
};

// A position in key order. The cursor stands on one item or is off the end
// (valid() false). After the tree changed it finds its place again from the
// item it stood on. Walking checks that every item follows the last one.
class Cursor {
public:
    explicit Cursor(Tree& tree) : tree_(&tree) {}

    bool first();
    bool last();
    bool next();
    bool prev();
    // The first item whose key's first len bytes are >= probe and, when len
    // is the whole key, whose record number is >= recno.
    bool seek(const std::uint8_t* probe, int len, std::uint32_t recno = 0);

    bool valid() const { return valid_; }
    std::uint32_t recno() const { return recno_; }
    const std::uint8_t* key() const { return key_.data(); }
    std::string key_string() const { return std::string(reinterpret_cast<const char*>(key_.data()), key_size()); }

private:
    struct Frame {
        std::uint32_t off;
        int pos;
    };
    bool descend_edge(std::uint32_t off, int depth, bool leftmost);
    bool climb_forward();
    bool settle();
    bool refresh();
    bool step_in_leaf(int delta);

    Tree* tree_;
    std::vector<Frame> path_;
    bool valid_ = false;
    std::uint32_t recno_ = 0;
    std::size_t key_size() const { return std::size_t(tree_->key_size()); }
    void take_key(const std::uint8_t* k) { std::memcpy(key_.data(), k, key_size()); }

    std::array<std::uint8_t, kMaxKeySize> key_{};
    std::array<std::uint8_t, kMaxKeySize> before_{};  // the item left by the last step, for the order check
    // The leaf the cursor stands in, while no page was loaded since: steps
    // inside it need no lookup (its keys were checked in order when read).
    const std::uint8_t* leaf_ = nullptr;
    std::uint64_t leaf_loads_ = 0;
    std::uint64_t seen_changes_ = 0;
};

}  // namespace xb::ntx
