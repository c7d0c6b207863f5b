/*
 * Hands one job at a time from the tree's thread to a background reader. start() fills in the job
 * and publishes it through state_, run() reads and checks the pages into buf_, and take() or
 * cancel() waits for the end and sets the state back to idle. The job and result fields are plain
 * variables, so state_ decides which side may touch them. The mutex and condition variable serve
 * the reader's sleep and the shutdown.
 */
#include "runtime/db/ntx_prefetch.h"

#include <pthread.h>
#include <signal.h>

#include "runtime/db/ntx_tree.h"

namespace xb::ntx {
namespace {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// About a tenth of a millisecond of spinning before the thread sleeps.
constexpr int kSpinsBeforeSleep = 20000;

}  // namespace

RunPrefetch::RunPrefetch(PageStore& store, const Layout& layout) : store_(store), layout_(layout) {
    buf_.resize(kMaxPages * kPageSize);
    recnos_.resize(kMaxPages * recno_stride());
    // The thread takes no signals: the program's handlers run on its own
    // thread as they always did.
    sigset_t all, old;
    sigfillset(&all);
    // A new thread inherits the signal mask of its creator, so the mask is set around the
    // construction and put back on both ways out.
    pthread_sigmask(SIG_BLOCK, &all, &old);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

RunPrefetch::~RunPrefetch() {
    {
        std::lock_guard<std::mutex> lock(m_);
        // Set under the lock, or the thread could test its wait condition, miss the flag and then
        // sleep through the notify. A job already requested is finished before run() looks at
        // stop_.
        stop_.store(true);
    }
    cv_.notify_one();
    thread_.join();
}

void RunPrefetch::wait_done() {
    for (int spins = 0; state_.load(std::memory_order_acquire) == kRequested; ++spins) {
        if (spins < kSpinsBeforeSleep) cpu_relax();
        else std::this_thread::yield();
    }
}

void RunPrefetch::start(std::uint32_t off, std::size_t count, std::uint64_t file_size) {
    wait_done();
    off_ = off;
    count_ = std::min(count, kMaxPages);
    file_size_ = file_size;
    {
        // Under the lock, so that a thread about to sleep sees it.
        std::lock_guard<std::mutex> lock(m_);
        state_.store(kRequested, std::memory_order_release);
    }
    cv_.notify_one();
}

bool RunPrefetch::take(std::uint32_t off, std::size_t count, std::vector<std::uint8_t>& buf,
                       std::uint64_t& checked, std::vector<std::uint32_t>& recnos) {
    if (state_.load(std::memory_order_acquire) == kIdle) return false;
    wait_done();
    state_.store(kIdle, std::memory_order_relaxed);
    if (!ok_ || off_ != off || count_ != count) return false;
    // The swap hands the pages over without a copy; buf_ gets the caller's old buffer, grown if it
    // is smaller, for the next read.
    buf.swap(buf_);
    recnos.swap(recnos_);
    if (buf_.size() < kMaxPages * kPageSize) buf_.resize(kMaxPages * kPageSize);
    if (recnos_.size() < kMaxPages * recno_stride()) recnos_.resize(kMaxPages * recno_stride());
    checked = checked_;
    return true;
}

void RunPrefetch::cancel() {
    if (state_.load(std::memory_order_acquire) == kIdle) return;
    wait_done();
    state_.store(kIdle, std::memory_order_relaxed);
}

void RunPrefetch::run() {
    for (;;) {
        for (int spins = 0; state_.load(std::memory_order_acquire) != kRequested; ++spins) {
            if (stop_.load(std::memory_order_relaxed)) return;
            if (spins < kSpinsBeforeSleep) {
                cpu_relax();
                continue;
            }
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [this] {
                return stop_.load(std::memory_order_relaxed) || state_.load(std::memory_order_acquire) == kRequested;
            });
            spins = 0;
        }
        // Only this thread touches the job and buf_ while the state is
        // kRequested.
        bool ok = true;
        std::uint64_t checked = 0;
        try {
            store_.read_pages(off_, buf_.data(), count_);
            const std::size_t stride = recno_stride();
            for (std::size_t i = 0; i < count_; ++i) {
                // A page that fails leaves its bit clear and the loop goes on: with pages 0 and 2
                // sound and page 1 damaged, checked ends as 1 + 4 = 5.
                try {
                    const std::uint8_t* page = buf_.data() + i * kPageSize;
                    check_page(page, layout_, file_size_);
                    checked |= std::uint64_t(1) << i;
                    // A leaf's record numbers, while its bytes are at hand.
                    const int n = get16(page);
                    if (n > 0 && get32(page + get16(page + 2)) == 0) {
                        std::uint32_t* out = recnos_.data() + i * stride;
                        for (int k = 0; k < n; ++k) out[k] = get32(page + get16(page + 2 + 2 * k) + 4);
                    }
                } catch (const Error&) {
                    // Checked again, and reported, if the walk gets there.
                }
            }
        } catch (...) {
            ok = false;
        }
        ok_ = ok;
        checked_ = checked;
        // The release store makes the plain result fields above visible to the side that sees
        // kDone.
        state_.store(kDone, std::memory_order_release);
    }
}

}  // namespace xb::ntx
