// Bulk building of an NTX file from (key, record number) pairs.
//
// KeySorter collects the pairs of an INDEX ON or REINDEX and hands them back
// in index order (key bytes, then record number). Its memory grows with the
// key bytes only (KeyChunk::bytes_per_key) up to the memory limit; past it
// it sorts runs into one temporary file beside the index and merges them,
// so any table size is indexed in bounded memory. The temporary file is
// removed when the sorter goes (a crash's is removed by the next open of
// the index, as its other temporaries). Pairs come one at a time or in
// batches that several threads fill.
//
// write_sorted() writes the tree bottom-up in one pass over the sorted
// pairs: pages are as full as they can be while every non-root page keeps at
// least half of its items, all leaves are at the same depth, and pages are
// written in file order, the header last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/db/key_chunk.h"
#include "runtime/db/ntx_tree.h"
#include "runtime/os/file.h"

namespace xb::ntx {

class KeySorter {
public:
    // temp_near: a host path beside which the run file is made; threads:
    // how many threads the in-memory sorts may use.
    KeySorter(int key_size, std::size_t memory_limit, std::string temp_near, std::size_t threads = 1);
    ~KeySorter();
    KeySorter(const KeySorter&) = delete;
    KeySorter& operator=(const KeySorter&) = delete;

    // Keys the memory limit holds before the sorter spills a run.
    std::size_t capacity() const { return capacity_; }
    // Room for about n keys (a hint, never more than capacity()).
    void expect(std::uint64_t n);

    // Adds pairs one at a time, in record order.
    void add(const std::uint8_t* key, std::uint32_t recno);
    // Adds n pairs (n <= capacity()) that the caller writes with
    // batch().set() before the next call, from several threads if it likes:
    // slot i holds the pair of the i-th record of the batch, and the
    // batch follows the pairs added before it in record order.
    KeyChunk& batch(std::size_t n);
    // Ends adding; the pairs can then be read (and re-read after rewind()).
    void finish();
    void rewind();
    bool next(const std::uint8_t*& key, std::uint32_t& recno);

    std::uint64_t count() const { return count_; }
    int key_size() const { return key_size_; }
    std::size_t runs() const { return runs_.size(); }

private:
    struct Run {
        std::uint64_t start = 0;  // byte offset in the run file
        std::uint64_t items = 0;
    };
    struct Reader;

    void spill();
    void start_merge();

    int key_size_;
    std::size_t capacity_;
    std::size_t threads_;
    std::string temp_near_;
    KeyChunk chunk_;
    std::vector<std::uint8_t> key_;  // the key next() handed out last
    std::uint64_t count_ = 0;
    bool finished_ = false;
    std::size_t pos_ = 0;

    std::string run_path_;
    File run_file_;
    std::uint64_t run_end_ = 0;
    std::vector<Run> runs_;
    std::vector<std::unique_ptr<Reader>> readers_;
    std::vector<std::size_t> heap_;
};

// Writes a whole index into an empty store: the pairs of sorted (finished),
// header fields as given (root and free list are set here). A unique index
// keeps the first pair of every key. Returns the number of keys written.
std::uint64_t write_sorted(PageStore& out, Header header, KeySorter& sorted);

}  // namespace xb::ntx
