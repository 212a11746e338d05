// The worker pool: threads that wait for a range, take its indices one at a
// time from a shared counter, and report back when the range is exhausted.
// One range runs at a time; the caller works on it too.
#include "core/worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using pool_clock = std::chrono::steady_clock;

// How long a thread that waits keeps watching before it sleeps: long enough
// to span the one-thread work between two ranges of a cycle (so a cycle's
// ranges start at once rather than after a wake-up from sleep, which takes
// tens of microseconds per thread), short enough to cost little when no
// range follows.
constexpr auto spin_time = std::chrono::microseconds(250);

// A hint to the processor that this is a wait loop.
inline void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Watches `ready` for up to spin_time; true when it turned true.
template <typename Ready>
bool spin_until(Ready ready) noexcept {
    const auto until = pool_clock::now() + spin_time;
    for (std::uint32_t k = 1;; ++k) {
        if (ready()) return true;
        cpu_relax();
        if (k % 64 == 0) {
            if (pool_clock::now() > until) return false;
            std::this_thread::yield();  // a thread with real work may need this core
        }
    }
}

struct pool_state {
    std::mutex lock;
    std::condition_variable wake;  // a new range, or the order to stop
    std::condition_variable done;  // the last worker left the range
    std::thread workers[pool_max_threads - 1];
    std::uint32_t worker_count = 0;
    std::uint32_t threads = 0;  // 0 until made: the default is taken at first use
    // Counts ranges; a worker runs each one once. Moved on under the lock
    // (for workers asleep on `wake`), read without it by watching workers.
    std::atomic<std::uint64_t> generation{0};
    std::atomic<bool> stopping{false};
    std::atomic<std::uint32_t> working{0};  // workers not yet done with the current range

    // The current range, written under the lock before the generation moves
    // on, and not again until every worker is done with it.
    pool_job job = nullptr;
    void* context = nullptr;
    std::uint32_t count = 0;
    std::atomic<std::uint32_t> next{0};

    ~pool_state() { stop(); }

    void stop() noexcept {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping.store(true, std::memory_order_release);
        }
        wake.notify_all();
        for (std::uint32_t k = 0; k < worker_count; ++k) workers[k].join();
        worker_count = 0;
        stopping.store(false, std::memory_order_relaxed);
    }
};

pool_state the_pool;
thread_local bool inside_pool = false;  // set on workers, and on the caller while it runs a range

// Takes indices until the range is exhausted.
void drain(pool_state& p, pool_job job, void* context, std::uint32_t count) noexcept {
    for (;;) {
        const std::uint32_t i = p.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= count) return;
        job(context, i);
    }
}

// `seen` is the generation when the worker was made: a range may begin
// before the new thread first looks, and it must still run it.
void worker_main(pool_state* p, std::uint64_t seen) noexcept {
    inside_pool = true;
    for (;;) {
        const auto moved = [&] {
            return p->stopping.load(std::memory_order_acquire) ||
                   p->generation.load(std::memory_order_acquire) != seen;
        };
        if (!spin_until(moved)) {
            std::unique_lock<std::mutex> hold(p->lock);
            p->wake.wait(hold, moved);
        }
        if (p->stopping.load(std::memory_order_acquire)) return;
        seen = p->generation.load(std::memory_order_acquire);
        drain(*p, p->job, p->context, p->count);
        if (p->working.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Under the lock, so a caller between its check and its wait
            // cannot miss the call.
            std::lock_guard<std::mutex> hold(p->lock);
            p->done.notify_one();
        }
    }
}

std::uint32_t clamp_threads(std::uint32_t threads) noexcept {
    if (threads == 0) return sim_threads_default();
    return threads > pool_max_threads ? pool_max_threads : threads;
}

void make_pool(pool_state& p, std::uint32_t threads) noexcept {
    p.stop();
    p.threads = 1;
    for (std::uint32_t k = 0; k + 1 < threads; ++k) {
        try {
            p.workers[k] = std::thread(worker_main, &p, p.generation.load(std::memory_order_relaxed));
        } catch (...) {
            break;  // keep the workers that started
        }
        p.worker_count = k + 1;
        p.threads = k + 2;
    }
}

}  // namespace

std::uint32_t sim_threads_default() noexcept {
    const unsigned cores = std::thread::hardware_concurrency();
    return clamp_threads(cores == 0 ? 1 : cores);
}

void sim_threads_set(std::uint32_t threads) noexcept {
    if (inside_pool) return;  // a job cannot stop the threads that run it
    make_pool(the_pool, clamp_threads(threads));
}

std::uint32_t sim_threads() noexcept {
    return the_pool.threads == 0 ? sim_threads_default() : the_pool.threads;
}

void pool_prepare() noexcept {
    if (the_pool.threads == 0) make_pool(the_pool, sim_threads_default());
}

void pool_run(std::uint32_t count, pool_job job, void* context) noexcept {
    pool_state& p = the_pool;
    if (p.threads == 0) make_pool(p, sim_threads_default());
    if (count == 0) return;
    if (p.worker_count == 0 || count == 1 || inside_pool) {
        for (std::uint32_t i = 0; i < count; ++i) job(context, i);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.job = job;
        p.context = context;
        p.count = count;
        p.next.store(0, std::memory_order_relaxed);
        p.working.store(p.worker_count, std::memory_order_relaxed);
        p.generation.fetch_add(1, std::memory_order_release);
    }
    p.wake.notify_all();
    inside_pool = true;
    drain(p, job, context, count);
    inside_pool = false;
    const auto finished = [&] { return p.working.load(std::memory_order_acquire) == 0; };
    if (spin_until(finished)) return;
    std::unique_lock<std::mutex> hold(p.lock);
    p.done.wait(hold, finished);
}
