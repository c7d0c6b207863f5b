// KeyChunk: fixed-width sort keys with their record numbers, sorted in
// memory, for SORT TO and the NTX builder.
//
// A key is held as a sort entry with its first 24 bytes as three big-endian
// words (compared as integers) and its slot, plus the key's bytes past 24
// and its record number by slot: about width + 14 bytes a key, and no
// second copy of the keys. Keys compare as unsigned bytes; equal keys keep
// their slot order, so a chunk filled in record order sorts exactly as a
// stable sort would.
//
// Slots are filled either one after the other (add) or, after resize(), in
// any order and from several threads at once as long as no two threads
// write the same slot (set). sort() may use several threads; it needs no
// memory beyond the chunk's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xb {

// Threads a sort or an index build works on: one per processor the process
// may use, at most eight (more gain little on the memory bus).
std::size_t sort_threads();

class KeyChunk {
public:
    explicit KeyChunk(std::size_t width) : width_(width), tail_(width > 24 ? width - 24 : 0) {}

    // Memory a key takes in a chunk of keys of this width.
    static std::size_t bytes_per_key(std::size_t width);

    std::size_t width() const { return width_; }
    std::size_t size() const { return recnos_.size(); }
    bool empty() const { return recnos_.empty(); }
    void reserve(std::size_t n);
    void add(const unsigned char* key, std::uint32_t recno);
    // n slots, to be filled with set() before sort().
    void resize(std::size_t n);
    void set(std::size_t slot, const unsigned char* key, std::uint32_t recno);
    // Sorts the entries on up to `threads` threads (1: this one only).
    void sort(std::size_t threads = 1);
    // After sort(): the i-th key in order, and its record number.
    std::uint32_t recno(std::size_t i) const { return recnos_[entries_[i].slot]; }
    std::uint32_t slot(std::size_t i) const { return entries_[i].slot; }
    void key(std::size_t i, unsigned char* out) const;
    // Frees the memory.
    void clear();

private:
#pragma pack(push, 4)
    struct Entry {
        std::uint64_t p0, p1, p2;
        std::uint32_t slot;
    };
#pragma pack(pop)
    static_assert(sizeof(Entry) == 28);

    Entry entry_of(const unsigned char* key, std::uint32_t slot) const;

    std::size_t width_, tail_;
    std::vector<Entry> entries_;
    std::vector<unsigned char> tails_;
    std::vector<std::uint32_t> recnos_;
};

}  // namespace xb
