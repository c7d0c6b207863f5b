// RunPrefetch: reads the next run of pages of an index walk in the
// background, and checks them, while the walk is still on the current run.
//
// A walk through a bulk-built index meets its leaves in file order; reading
// and checking a run of pages costs about as much as stepping through its
// keys, so one background thread doing the first while the walk does the
// second nearly halves a walk. The thread only reads the store and runs
// check_page() on its own buffer; it never touches the tree. The tree calls
// cancel() before it writes to the store, so a read never overlaps a write
// and no result read before a write is taken after it. Hand-overs spin
// briefly instead of sleeping, since a run lasts only microseconds; the
// thread sleeps when no walk asks for a while. A RunPrefetch is driven by
// the one thread that uses its tree.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/db/ntx_format.h"

namespace xb::ntx {

class PageStore;

class RunPrefetch {
public:
    static constexpr std::size_t kMaxPages = 64;

    RunPrefetch(PageStore& store, const Layout& layout);
    ~RunPrefetch();
    RunPrefetch(const RunPrefetch&) = delete;
    RunPrefetch& operator=(const RunPrefetch&) = delete;

    // Starts reading count pages (at most kMaxPages) from off, inside a
    // store of file_size bytes; a read still running is waited for and
    // forgotten.
    void start(std::uint32_t off, std::size_t count, std::uint64_t file_size);
    // When the pages read ahead are exactly these: waits for them, swaps
    // them into buf (count pages) and sets bit i of checked for each page i
    // that passed its check. Of each such page that is a leaf, recnos gets
    // the record numbers of its items, in item order, from entry
    // i * recno_stride() on, so that a walk need not read the whole page
    // for them. False when something else, or nothing, was read ahead, or
    // the read failed: the caller reads the pages itself.
    bool take(std::uint32_t off, std::size_t count, std::vector<std::uint8_t>& buf, std::uint64_t& checked,
              std::vector<std::uint32_t>& recnos);
    std::size_t recno_stride() const { return std::size_t(layout_.max_items); }
    // Waits for a read that is running and forgets its result.
    void cancel();

private:
    enum State : int { kIdle, kRequested, kDone };
    void run();
    void wait_done();

    PageStore& store_;
    const Layout layout_;
    std::atomic<int> state_{kIdle};
    std::atomic<bool> stop_{false};
    std::mutex m_;  // only for the thread's sleep
    std::condition_variable cv_;
    // The job: written by the caller before it publishes kRequested, read
    // by the thread after; the result the other way round with kDone.
    std::uint32_t off_ = 0;
    std::size_t count_ = 0;
    std::uint64_t file_size_ = 0;
    std::vector<std::uint8_t> buf_;
    std::vector<std::uint32_t> recnos_;
    std::uint64_t checked_ = 0;
    bool ok_ = false;
    std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace xb::ntx
