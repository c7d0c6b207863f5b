/*
 * Sorts fixed-width keys in memory by moving small entries rather than whole keys. Filling a slot
 * splits the key into three integers for its first 24 bytes and a tail, which is stored by slot
 * beside the record number. Sorting permutes the entries alone, so tails and record numbers are
 * reached through the slot each entry carries. All slots must therefore be filled before sort(),
 * and reading in key order comes after it; a set() on a sorted chunk would overwrite whichever
 * entry now stands at that position.
 */
#include "runtime/db/key_chunk.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <thread>

#include "runtime/os/processors.h"

namespace xb {

namespace {

// Below this many entries a range is sorted on one thread.
constexpr std::ptrdiff_t kParallelMin = 65536;

// Loads eight key bytes as a big-endian integer, so that comparing integers gives the order of
// comparing bytes. Bytes past width count as zero: with width 10 and from 8, two key bytes are
// followed by six zeros.
std::uint64_t prefix(const unsigned char* k, std::size_t from, std::size_t width) {
    if (from + 8 <= width) {
        std::uint64_t v;
        std::memcpy(&v, k + from, 8);
        if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
        return v;
    }
    std::uint64_t p = 0;
    for (std::size_t b = from; b < from + 8; ++b) p = (p << 8) | (b < width ? k[b] : 0);
    return p;
}

// Sorts [b, e) on up to `threads` threads: the range is split in place
// around a splitter drawn from a sample and the halves are sorted side by
// side. Every entry is distinct (the slot breaks ties), so the result is
// exactly one sort's.
template <class It, class Less>
void sort_range(It b, It e, const Less& less, std::size_t threads) {
    const std::ptrdiff_t n = e - b;
    if (threads <= 1 || n < kParallelMin) {
        std::sort(b, e, less);
        return;
    }
    using Entry = typename std::iterator_traits<It>::value_type;
    std::vector<Entry> sample;
    constexpr std::ptrdiff_t kSample = 255;
    sample.reserve(kSample);
    // The stride keeps the sample inside the range: for 65536 entries it is 257, and the last
    // index is 254 * 257 = 65278.
    for (std::ptrdiff_t i = 0; i < kSample; ++i) sample.push_back(b[i * (n / kSample)]);
    std::nth_element(sample.begin(), sample.begin() + kSample / 2, sample.end(), less);
    const Entry split = sample[kSample / 2];
    // The splitter itself lands in the right half and the smaller sample entries in the left, so
    // neither half is empty and the recursion ends.
    It mid = std::partition(b, e, [&](const Entry& x) { return less(x, split); });
    const std::size_t left = threads / 2;
    std::thread helper;
    try {
        helper = std::thread([&] { sort_range(b, mid, less, left); });
    } catch (const std::exception&) {
        sort_range(b, mid, less, 1);  // no thread to be had: sort it here
    }
    sort_range(mid, e, less, threads - left);
    if (helper.joinable()) helper.join();
}

}  // namespace

std::size_t sort_threads() { return std::min<std::size_t>(usable_processors(), 8); }

std::size_t KeyChunk::bytes_per_key(std::size_t width) {
    return sizeof(Entry) + (width > 24 ? width - 24 : 0) + sizeof(std::uint32_t);
}

KeyChunk::Entry KeyChunk::entry_of(const unsigned char* key, std::uint32_t slot) const {
    return {prefix(key, 0, width_), prefix(key, 8, width_), prefix(key, 16, width_), slot};
}

void KeyChunk::reserve(std::size_t n) {
    entries_.reserve(n);
    tails_.reserve(n * tail_);
    recnos_.reserve(n);
}

void KeyChunk::add(const unsigned char* key, std::uint32_t recno) {
    // The slot is the index the record number is about to get, so it must be read before the push.
    auto slot = static_cast<std::uint32_t>(recnos_.size());
    entries_.push_back(entry_of(key, slot));
    if (tail_) tails_.insert(tails_.end(), key + 24, key + width_);
    recnos_.push_back(recno);
}

void KeyChunk::resize(std::size_t n) {
    // Slots already filled keep their contents, and resize(0) keeps the vectors' capacity for the
    // next filling.
    entries_.resize(n);
    tails_.resize(n * tail_);
    recnos_.resize(n);
}

void KeyChunk::set(std::size_t slot, const unsigned char* key, std::uint32_t recno) {
    entries_[slot] = entry_of(key, static_cast<std::uint32_t>(slot));
    if (tail_) std::memcpy(&tails_[slot * tail_], key + 24, tail_);
    recnos_[slot] = recno;
}

void KeyChunk::sort(std::size_t threads) {
    const unsigned char* tails = tails_.data();
    const std::size_t tail = tail_;
    // The tails are compared only when the first 24 bytes are equal, and the slot last, which
    // makes the order total.
    auto less = [tails, tail](const Entry& a, const Entry& b) {
        if (a.p0 != b.p0) return a.p0 < b.p0;
        if (a.p1 != b.p1) return a.p1 < b.p1;
        if (a.p2 != b.p2) return a.p2 < b.p2;
        if (tail) {
            int c = std::memcmp(tails + static_cast<std::size_t>(a.slot) * tail,
                                tails + static_cast<std::size_t>(b.slot) * tail, tail);
            if (c) return c < 0;
        }
        return a.slot < b.slot;
    };
    sort_range(entries_.begin(), entries_.end(), less, std::max<std::size_t>(threads, 1));
}

void KeyChunk::key(std::size_t i, unsigned char* out) const {
    // Readers go through the keys in order; the tails and record numbers
    // of later keys lie anywhere in memory, so they are fetched ahead.
    constexpr std::size_t kAhead = 16;
    if (i + kAhead < entries_.size()) {
        const std::size_t ahead = entries_[i + kAhead].slot;
        if (tail_) __builtin_prefetch(&tails_[ahead * tail_]);
        __builtin_prefetch(&recnos_[ahead]);
    }
    const Entry& e = entries_[i];
    const std::uint64_t w[3] = {e.p0, e.p1, e.p2};
    const std::size_t head = std::min<std::size_t>(width_, 24);
    if (head == 24) {
        for (int k = 0; k < 3; ++k) {
            std::uint64_t v = w[k];
            if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
            std::memcpy(out + 8 * k, &v, 8);
        }
    } else {
        // Takes the bytes from the top of each word down: byte 9 is w[1] shifted right by 48. The
        // zeros that filled up a short key are not written.
        for (std::size_t b = 0; b < head; ++b) out[b] = static_cast<unsigned char>(w[b / 8] >> (56 - 8 * (b % 8)));
    }
    if (tail_) std::memcpy(out + 24, &tails_[static_cast<std::size_t>(e.slot) * tail_], tail_);
}

void KeyChunk::clear() {
    // Swapping with an empty vector gives the memory back, which vector::clear() would not do.
    std::vector<Entry>().swap(entries_);
    std::vector<unsigned char>().swap(tails_);
    std::vector<std::uint32_t>().swap(recnos_);
}

}  // namespace xb
