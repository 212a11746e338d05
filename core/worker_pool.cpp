// The worker pool: threads that each wait for their own call, then take
// jobs of the current range from a shared counter until none is left. One
// range runs at a time; the caller works on it too, calls only as many
// workers as the range has jobs beyond its own, and waits for the jobs, not
// for the workers: a worker that comes late (asleep, or its core busy with
// another program) finds the range taken and waits again. The calls spread
// as a tree: the caller calls the first two workers, and worker k, once it
// answers, calls workers 2k + 2 and 2k + 3 among those the range needs, so
// that waking sleeping workers (several microseconds of the caller's time
// each) goes on side by side rather than one after the other.
#include "core/worker_pool.h"

#include <atomic>
#include <chrono>
#include <thread>

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#include <sys/mman.h>
#define TARVOLEN_POOL_PTHREADS 1
#endif
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // WaitOnAddress
#endif
#if defined(__linux__)
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>
#endif

namespace {

using pool_clock = std::chrono::steady_clock;

// How long a thread that waits keeps watching before it sleeps: long enough
// to span the one-thread work between two ranges of a cycle (so a running
// world's ranges start at once rather than after a wake-up from sleep,
// which takes tens of microseconds per thread), short enough to cost little
// when no range follows.
constexpr auto spin_time = std::chrono::microseconds(100);

// A worker watches for its next call only when its last wait (up to its
// waking) took at most spin_time, and only once this many calls in a row
// have each come within rare_time: a world running cycle after cycle. After
// a wait longer than rare_time it goes straight to sleep until such a run
// of calls again. A frame of the desktop programs makes fewer calls than
// this, so between two frames (several milliseconds apart) every worker
// sleeps at once; a thread whose wait is longer than spin_time sleeps
// through its next wait too, and since its wake-up adds to the wait, it
// goes on sleeping.
constexpr std::uint32_t watch_after_calls = 8;
constexpr auto rare_time = std::chrono::milliseconds(2);

// Stack of each worker. Jobs are leaf work of the cycle and the frame (the
// deepest, a terrain strip, keeps 64 KiB of rows); the sanitizers' larger
// frames still fit. The platform's default (often 8 MiB, from the stack
// limit) would take the address space a limited process needs for its arena.
constexpr std::size_t worker_stack_bytes = 512 * 1024;

// Address space a worker must leave free for what the run still takes
// (files read and written, pictures): under a limit, the workers are made
// from what is left beyond it, and a run that cannot have them all runs on
// fewer.
constexpr std::size_t address_reserve_bytes = 16 * 1024 * 1024;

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
        // No yield: on a busy machine it hands the core to another program
        // for its whole time slice, and the call is then missed by far more
        // than the watch costs.
        if (k % 64 == 0 && pool_clock::now() > until) return false;
    }
}

// Sleeping on a word until it no longer holds `seen`, and waking its
// sleeper. On Windows through the system's own wait on an address: the
// standard library there builds std::atomic's wait from a lock that the
// notifying side does not take, and loses a wake-up that falls between the
// sleeper's last look and its sleep. On Linux through the futex directly,
// which compares and sleeps in one step: std::atomic's wait there first
// spins and yields its core again (after the pool's own watch) and keeps a
// count of sleepers in a shared table on both sides. Elsewhere std::atomic's
// wait.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "a plain word to wait on");

void sleep_on(std::atomic<std::uint32_t>& word, std::uint32_t seen) noexcept {
#if defined(_WIN32)
    WaitOnAddress(&word, &seen, sizeof seen, INFINITE);
#elif defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#else
    word.wait(seen, std::memory_order_seq_cst);
#endif
}

void wake_sleeper(std::atomic<std::uint32_t>& word) noexcept {
#if defined(_WIN32)
    WakeByAddressSingle(&word);
#elif defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
    word.notify_one();
#endif
}

// A counter one side moves on and the other waits for, watching first and
// then asleep. `asleep` tells the mover that a wake-up call is needed; both
// sides use sequentially consistent order on `value` and `asleep`, so either
// the mover sees the sleeper or the sleeper sees the new value.
struct alignas(64) signal {
    std::atomic<std::uint32_t> value{0};
    std::atomic<bool> asleep{false};

    void move_on() noexcept {
        value.fetch_add(1, std::memory_order_seq_cst);
        if (asleep.load(std::memory_order_seq_cst)) wake_sleeper(value);
    }

    // Returns once value differs from `seen`; watches first when `watch`.
    void wait_past(std::uint32_t seen, bool watch) noexcept {
        const auto moved = [&] { return value.load(std::memory_order_acquire) != seen; };
        if (watch && spin_until(moved)) return;
        asleep.store(true, std::memory_order_seq_cst);
        while (value.load(std::memory_order_seq_cst) == seen) sleep_on(value, seen);
        asleep.store(false, std::memory_order_relaxed);
    }
};

// A count of jobs not yet finished, which the caller waits to reach 0.
struct alignas(64) countdown {
    std::atomic<std::uint32_t> left{0};
    std::atomic<bool> asleep{false};

    void finish_one() noexcept {
        if (left.fetch_sub(1, std::memory_order_seq_cst) == 1 && asleep.load(std::memory_order_seq_cst))
            wake_sleeper(left);
    }

    void wait_zero() noexcept {
        const auto zero = [&] { return left.load(std::memory_order_acquire) == 0; };
        if (spin_until(zero)) return;
        asleep.store(true, std::memory_order_seq_cst);
        for (std::uint32_t now; (now = left.load(std::memory_order_seq_cst)) != 0;)
            sleep_on(left, now);
        asleep.store(false, std::memory_order_relaxed);
    }
};

struct pool_state;
void* worker_main(void* slot) noexcept;

// One worker: its call (moved on for each range it is to join, and for the
// order to stop) and its thread.
struct worker {
    signal call;
    pool_state* pool = nullptr;
    std::uint32_t calls_seen = 0;  // the worker's own: the last call it answered
#if defined(TARVOLEN_POOL_PTHREADS)
    pthread_t thread{};
#else
    std::thread thread;
#endif
};

// True when a worker's stack and the reserve beside it can still be mapped.
bool room_for_worker() noexcept {
#if defined(TARVOLEN_POOL_PTHREADS)
    const std::size_t bytes = address_reserve_bytes + worker_stack_bytes;
    void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return false;
    munmap(probe, bytes);
#endif
    return true;
}

bool worker_start(worker& w) noexcept {
    if (!room_for_worker()) return false;
#if defined(TARVOLEN_POOL_PTHREADS)
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool started = pthread_attr_setstacksize(&attributes, worker_stack_bytes) == 0 &&
                   pthread_create(&w.thread, &attributes, worker_main, &w) == 0;
    pthread_attr_destroy(&attributes);
    return started;
#else
    try {
        w.thread = std::thread([&w] { worker_main(&w); });
        return true;
    } catch (...) {
        return false;
    }
#endif
}

void worker_join(worker& w) noexcept {
#if defined(TARVOLEN_POOL_PTHREADS)
    pthread_join(w.thread, nullptr);
#else
    w.thread.join();
#endif
}

struct pool_state {
    worker workers[pool_max_threads - 1];
    std::uint32_t worker_count = 0;  // workers made; never fewer later
    std::uint32_t threads = 0;       // threads in use; 0 until the pool is made
    std::uint32_t wanted = 0;        // the count asked for before the pool was made; 0: the default
    std::atomic<bool> stopping{false};

    // The current range: in `next` its number (the high 32 bits) and the
    // next index to take (the low 32 bits); its fields, written after `next`
    // takes the new number with no index to take and before it offers index
    // 0, and not again until all its jobs are finished. A thread takes an
    // index only while the number is the one it read the fields under, so a
    // worker that comes late never runs a job of a range with the fields of
    // another: its claim under the old number fails.
    std::atomic<pool_job> job{nullptr};
    std::atomic<void*> context{nullptr};
    std::atomic<std::uint32_t> count{0};
    std::atomic<std::uint32_t> called{0};  // workers the current range calls
    alignas(64) std::atomic<std::uint64_t> next{0};
    countdown left;  // jobs of the current range not yet finished

    // At the process's exit: the workers end, and are waited for.
    ~pool_state() {
        stopping.store(true, std::memory_order_seq_cst);
        for (std::uint32_t k = 0; k < worker_count; ++k) workers[k].call.move_on();
        for (std::uint32_t k = 0; k < worker_count; ++k) worker_join(workers[k]);
    }
};

pool_state the_pool;
thread_local bool inside_pool = false;  // set on workers, and on the caller while it runs a range

// The index part of `next` while a range's fields are being written: above any count.
constexpr std::uint64_t no_index = 0xFFFFFFFFu;

// Takes jobs of the current range until none is left.
void drain(pool_state& p) noexcept {
    std::uint64_t at = p.next.load(std::memory_order_acquire);
    const std::uint64_t range = at >> 32;
    // Acquire: a field already written for a later range makes the claim
    // below see that range's number, and fail.
    const pool_job job = p.job.load(std::memory_order_acquire);
    void* const context = p.context.load(std::memory_order_acquire);
    const std::uint32_t count = p.count.load(std::memory_order_acquire);
    for (;;) {
        if (at >> 32 != range || static_cast<std::uint32_t>(at) >= count) return;
        if (!p.next.compare_exchange_weak(at, at + 1, std::memory_order_acquire, std::memory_order_acquire)) continue;
        job(context, static_cast<std::uint32_t>(at));
        p.left.finish_one();
        at = p.next.load(std::memory_order_acquire);
    }
}

void* worker_main(void* slot) noexcept {
    worker& w = *static_cast<worker*>(slot);
    pool_state& p = *w.pool;
    inside_pool = true;
    bool watch = false;
    std::uint32_t soon = 0;  // calls in a row that came within rare_time, at most watch_after_calls
    for (;;) {
        const auto since = pool_clock::now();
        w.call.wait_past(w.calls_seen, watch);
        const auto waited = pool_clock::now() - since;
        if (waited > rare_time) soon = 0;
        else if (soon < watch_after_calls) ++soon;
        watch = waited <= spin_time && soon == watch_after_calls;
        w.calls_seen = w.call.value.load(std::memory_order_acquire);
        if (p.stopping.load(std::memory_order_seq_cst)) return nullptr;
        // This worker's share of the calls (see the top of this file). A
        // worker late for its range may read the count of a later one, whose
        // calls it then makes: the earlier range is finished by then.
        const std::uint32_t k = static_cast<std::uint32_t>(&w - p.workers);
        const std::uint32_t called = p.called.load(std::memory_order_acquire);
        for (std::uint32_t c = 2 * k + 2; c < 2 * k + 4 && c < called; ++c) p.workers[c].call.move_on();
        drain(p);
    }
}

std::uint32_t clamp_threads(std::uint32_t threads) noexcept {
    if (threads == 0) return sim_threads_default();
    return threads > pool_max_threads ? pool_max_threads : threads;
}

// Makes the workers that `threads` needs beyond those made already. A
// thread that cannot be made leaves the pool with the workers it has: a run
// on fewer threads gives the same world.
void grow_pool(pool_state& p, std::uint32_t threads) noexcept {
    while (p.worker_count + 1 < threads) {
        worker& w = p.workers[p.worker_count];
        w.pool = &p;
        w.calls_seen = w.call.value.load(std::memory_order_relaxed);
        if (!worker_start(w)) break;
        ++p.worker_count;
    }
    p.threads = threads < p.worker_count + 1 ? threads : p.worker_count + 1;
}

}  // namespace

namespace {

#if defined(__linux__)
// The cores this process may run on (`taskset`, a container's cpuset), or 0
// when that cannot be told.
std::uint32_t cores_allowed() noexcept {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    return static_cast<std::uint32_t>(CPU_COUNT(&allowed));
}

// The cores' worth of time the process's control groups grant it (a
// container's CPU quota: "quota period" in cpu.max, at each level up to the
// root), rounded up; 0 when no level sets one or it cannot be read.
std::uint32_t cores_granted() noexcept {
    try {
        std::ifstream own("/proc/self/cgroup");
        std::string line;
        std::string path;
        while (std::getline(own, line))
            if (line.rfind("0::", 0) == 0) path = line.substr(3);
        if (path.empty()) return 0;
        std::uint32_t granted = 0;
        for (;;) {
            std::ifstream limit("/sys/fs/cgroup" + path + "/cpu.max");
            std::string quota;
            unsigned long long period = 0;
            if (limit >> quota >> period && quota != "max" && period > 0) {
                const unsigned long long cores = (std::stoull(quota) + period - 1) / period;
                if (cores > 0 && (granted == 0 || cores < granted))
                    granted = cores < pool_max_threads ? static_cast<std::uint32_t>(cores) : pool_max_threads;
            }
            if (path.empty() || path == "/") break;
            const std::size_t cut = path.find_last_of('/');
            path = cut == 0 || cut == std::string::npos ? std::string("/") : path.substr(0, cut);
        }
        return granted;
    } catch (...) {
        return 0;
    }
}
#endif

}  // namespace

std::uint32_t sim_threads_default() noexcept {
    std::uint32_t cores = std::thread::hardware_concurrency();
#if defined(__linux__)
    const std::uint32_t allowed = cores_allowed();
    if (allowed > 0 && (cores == 0 || allowed < cores)) cores = allowed;
    const std::uint32_t granted = cores_granted();
    if (granted > 0 && (cores == 0 || granted < cores)) cores = granted;
#endif
    return clamp_threads(cores == 0 ? 1 : cores);
}

void sim_threads_set(std::uint32_t threads) noexcept {
    if (inside_pool) return;  // a job cannot stop the threads that run it
    if (the_pool.threads == 0) {
        // Not made yet: the first start makes the threads after its arena.
        the_pool.wanted = threads;
        return;
    }
    grow_pool(the_pool, clamp_threads(threads));
}

std::uint32_t sim_threads() noexcept {
    return the_pool.threads == 0 ? clamp_threads(the_pool.wanted) : the_pool.threads;
}

void pool_prepare() noexcept {
    if (the_pool.threads == 0) grow_pool(the_pool, clamp_threads(the_pool.wanted));
}

void pool_run(std::uint32_t count, pool_job job, void* context) noexcept {
    pool_state& p = the_pool;
    pool_prepare();
    if (count == 0) return;
    const std::uint32_t workers = p.threads - 1;
    const std::uint32_t helpers = count - 1 < workers ? count - 1 : workers;
    if (helpers == 0 || inside_pool) {
        for (std::uint32_t i = 0; i < count; ++i) job(context, i);
        return;
    }
    const std::uint64_t range = (p.next.load(std::memory_order_relaxed) >> 32) + 1;
    p.next.store(range << 32 | no_index, std::memory_order_relaxed);  // the new number, nothing to take yet
    p.job.store(job, std::memory_order_release);
    p.context.store(context, std::memory_order_release);
    p.count.store(count, std::memory_order_release);
    p.left.left.store(count, std::memory_order_relaxed);
    p.next.store(range << 32, std::memory_order_release);  // index 0 of the new range
    // Only the first `helpers` workers: the others go on sleeping. The
    // count is set before the first call, so every worker called for this
    // range reads it, or a later range's.
    p.called.store(helpers, std::memory_order_release);
    for (std::uint32_t k = 0; k < helpers && k < 2; ++k) p.workers[k].call.move_on();
    inside_pool = true;
    drain(p);
    inside_pool = false;
    p.left.wait_zero();
}
