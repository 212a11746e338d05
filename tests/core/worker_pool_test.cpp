// The worker pool: every index of a range runs exactly once whatever the
// thread count, the results are all there when pool_run returns, a job may
// start a range of its own, and the thread-count setting clamps as stated.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/worker_pool.h"

namespace {

struct tally {
    std::vector<std::atomic<std::uint32_t>> runs;
    std::vector<std::uint64_t> values;  // written by the jobs without atomics
    explicit tally(std::uint32_t n) : runs(n), values(n, 0) {}
};

void count_job(void* context, std::uint32_t i) noexcept {
    auto& t = *static_cast<tally*>(context);
    t.runs[i].fetch_add(1, std::memory_order_relaxed);
    std::uint64_t v = i;
    for (int k = 0; k < 200; ++k) v = v * 6364136223846793005ull + 1442695040888963407ull;
    t.values[i] = v;
}

std::uint64_t expected_value(std::uint32_t i) {
    std::uint64_t v = i;
    for (int k = 0; k < 200; ++k) v = v * 6364136223846793005ull + 1442695040888963407ull;
    return v;
}

TEST(WorkerPool, EveryIndexRunsOnceOnAnyThreadCount) {
    for (std::uint32_t threads : {1u, 2u, 7u}) {
        sim_threads_set(threads);
        EXPECT_EQ(sim_threads(), threads);
        for (std::uint32_t count : {0u, 1u, 2u, 7u, 1000u}) {
            for (int round = 0; round < 3; ++round) {
                tally t(count);
                pool_run(count, count_job, &t);
                for (std::uint32_t i = 0; i < count; ++i) {
                    ASSERT_EQ(t.runs[i].load(), 1u) << threads << " threads, index " << i << " of " << count;
                    ASSERT_EQ(t.values[i], expected_value(i));
                }
            }
        }
    }
    sim_threads_set(0);
}

struct nested {
    std::atomic<std::uint32_t> inner_runs{0};
};

void inner_job(void* context, std::uint32_t) noexcept {
    static_cast<nested*>(context)->inner_runs.fetch_add(1, std::memory_order_relaxed);
}

void outer_job(void* context, std::uint32_t) noexcept { pool_run(10, inner_job, context); }

TEST(WorkerPool, AJobMayRunARangeOfItsOwn) {
    sim_threads_set(4);
    nested n;
    pool_run(8, outer_job, &n);
    EXPECT_EQ(n.inner_runs.load(), 80u);
    sim_threads_set(0);
}

TEST(WorkerPool, ThreadCountSetting) {
    EXPECT_GE(sim_threads_default(), 1u);
    EXPECT_LE(sim_threads_default(), pool_max_threads);
    sim_threads_set(0);
    EXPECT_EQ(sim_threads(), sim_threads_default());
    sim_threads_set(1000);
    EXPECT_EQ(sim_threads(), pool_max_threads);
    tally t(500);
    pool_run(500, count_job, &t);
    for (std::uint32_t i = 0; i < 500; ++i) ASSERT_EQ(t.runs[i].load(), 1u);
    sim_threads_set(1);
    EXPECT_EQ(sim_threads(), 1u);
    sim_threads_set(0);
}

}  // namespace

namespace {

// Ranges of alternating sizes in quick succession: a worker that arrives
// late for one range may meet the next, smaller or larger, and must run each
// of its jobs once, never a job of one range with the size of another.
struct range_tally {
    std::atomic<std::uint32_t> runs[16];
    std::atomic<std::uint32_t> out_of_range{0};
    std::uint32_t count = 0;
};

void tally_job(void* context, std::uint32_t i) noexcept {
    auto& t = *static_cast<range_tally*>(context);
    if (i >= t.count) {
        t.out_of_range.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    t.runs[i].fetch_add(1, std::memory_order_relaxed);
}

TEST(WorkerPool, BackToBackRangesOfChangingSizesRunEachJobOnce) {
#if defined(__SANITIZE_THREAD__)
    constexpr int ranges = 3000;
#else
    constexpr int ranges = 30000;
#endif
    sim_threads_set(7);
    range_tally tallies[2];
    for (int r = 0; r < ranges; ++r) {
        range_tally& t = tallies[r % 2];
        t.count = r % 3 == 0 ? 16u : 2u + static_cast<std::uint32_t>(r % 5);
        for (auto& n : t.runs) n.store(0, std::memory_order_relaxed);
        pool_run(t.count, tally_job, &t);
        for (std::uint32_t i = 0; i < t.count; ++i)
            ASSERT_EQ(t.runs[i].load(), 1u) << "range " << r << " of " << t.count << ", index " << i;
        ASSERT_EQ(t.out_of_range.load(), 0u) << "range " << r;
    }
    sim_threads_set(0);
}

// Every worker a range calls joins it: a range of as many jobs as threads
// whose jobs each wait until all of them have started can only finish in
// time when every worker was called, those the caller calls and those the
// called workers call in turn. Rounds back to back (workers watching) and
// after pauses (workers asleep) on several thread counts.
struct meeting {
    std::atomic<std::uint32_t> started{0};
    std::atomic<std::uint32_t> met{0};  // jobs that saw all the others start
    std::uint32_t count = 0;
};

void meet_job(void* context, std::uint32_t) noexcept {
    auto& m = *static_cast<meeting*>(context);
    m.started.fetch_add(1, std::memory_order_acq_rel);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m.started.load(std::memory_order_acquire) < m.count) {
        if (std::chrono::steady_clock::now() > until) return;  // a worker was never called
        std::this_thread::yield();
    }
    m.met.fetch_add(1, std::memory_order_relaxed);
}

TEST(WorkerPool, EveryWorkerARangeNeedsIsCalled) {
    for (std::uint32_t threads : {2u, 3u, 6u, 12u, 15u}) {
        sim_threads_set(threads);
        for (int round = 0; round < 24; ++round) {
            if (round % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            for (std::uint32_t count : {threads, threads - 1}) {
                meeting m;
                m.count = count;
                pool_run(count, meet_job, &m);
                ASSERT_EQ(m.met.load(), count) << threads << " threads, " << count << " jobs, round " << round;
            }
        }
    }
    sim_threads_set(0);
}

// A desktop program runs its frames on one thread while the world stands
// still and on every core while it advances: going down to one thread and
// back up makes no thread again, the same threads run the range after as
// before. Each job of a range of as many jobs as threads waits until all
// have started, so each runs on a thread of its own; a thread made anew
// starts with its thread-local count at 0.
thread_local std::uint32_t jobs_on_this_thread = 0;

struct thread_census {
    meeting m;
    std::atomic<std::uint32_t> on_new_threads{0};
};

void census_job(void* context, std::uint32_t i) noexcept {
    auto& c = *static_cast<thread_census*>(context);
    if (jobs_on_this_thread++ == 0) c.on_new_threads.fetch_add(1, std::memory_order_relaxed);
    meet_job(&c.m, i);
}

TEST(WorkerPool, FewerThreadsAndBackMakesNoThreadAgain) {
    constexpr std::uint32_t threads = 6;
    sim_threads_set(threads);
    thread_census first;
    first.m.count = threads;
    pool_run(threads, census_job, &first);
    ASSERT_EQ(first.m.met.load(), threads);
    for (const std::uint32_t pause : {1u, 3u}) {
        sim_threads_set(pause);
        EXPECT_EQ(sim_threads(), pause);
        sim_threads_set(threads);
        EXPECT_EQ(sim_threads(), threads);
        thread_census again;
        again.m.count = threads;
        pool_run(threads, census_job, &again);
        ASSERT_EQ(again.m.met.load(), threads);
        EXPECT_EQ(again.on_new_threads.load(), 0u) << "after " << pause << " threads";
    }
    sim_threads_set(0);
}

}  // namespace

#if defined(__linux__)
#include <sched.h>

namespace {

// The default follows the cores the process may run on: bound to one core
// (as by `taskset -c 0`) it is one thread, bound to two at most two.
TEST(WorkerPool, DefaultFollowsTheCoresAllowed) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> allowed;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) allowed.push_back(c);
    ASSERT_FALSE(allowed.empty());
    EXPECT_LE(sim_threads_default(), allowed.size());
    for (const std::size_t bound : {std::size_t{1}, std::size_t{2}}) {
        if (bound > allowed.size()) continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t k = 0; k < bound; ++k) CPU_SET(allowed[k], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        const std::uint32_t threads = sim_threads_default();
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_GE(threads, 1u);
        EXPECT_LE(threads, bound) << "bound to " << bound << " cores";
    }
}

}  // namespace
#endif
