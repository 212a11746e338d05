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

// Homed ranges: whatever the homes (the groups of brains placed anywhere,
// places sharing a job or naming none), every job runs once, also when
// homed and plain ranges alternate back to back and late workers meet the
// other kind. And a job that is no thread's home may wait for all jobs of
// lower index, homes included, and the range still ends: however few the
// threads and however late the workers, no thread takes it while one of
// those is untaken.
struct waiting_range {
    std::atomic<std::uint32_t> started[pool_homed_max];
    std::atomic<std::uint32_t> stuck{0};  // jobs that gave up waiting
    std::uint32_t homes = 0;              // jobs 0..homes - 1 are homes and never wait
};

void wait_for_lower_job(void* context, std::uint32_t i) noexcept {
    auto& w = *static_cast<waiting_range*>(context);
    if (i >= w.homes) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (std::uint32_t k = 0; k < i; ++k)
            while (w.started[k].load(std::memory_order_acquire) == 0) {
                if (std::chrono::steady_clock::now() > until) {
                    w.stuck.fetch_add(1, std::memory_order_relaxed);
                    break;
                }
                std::this_thread::yield();
            }
    }
    w.started[i].fetch_add(1, std::memory_order_acq_rel);
}

TEST(WorkerPool, HomedRangesRunEachJobOnceAndNeverWaitOnAnUntakenJob) {
    for (std::uint32_t threads : {2u, 5u, 15u}) {
        sim_threads_set(threads);
        for (int round = 0; round < 40; ++round) {
            if (round % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::uint32_t count = round % 4 == 3 ? pool_homed_max : 4u + static_cast<std::uint32_t>(round % 13);
            // The homes on the highest places, in reverse; a few places name
            // a job twice, or none.
            std::uint8_t home[pool_homed_max];
            waiting_range w;
            w.homes = count / 2;
            for (std::uint32_t t = 0; t < count; ++t) home[t] = 0xFF;
            for (std::uint32_t j = 0; j < w.homes; ++j) home[count - 1 - j] = static_cast<std::uint8_t>(j);
            if (round % 3 == 1) home[0] = home[count - 1];
            for (auto& n : w.started) n.store(0, std::memory_order_relaxed);
            pool_run_homed(count, wait_for_lower_job, &w, home);
            ASSERT_EQ(w.stuck.load(), 0u) << threads << " threads, " << count << " jobs, round " << round;
            for (std::uint32_t i = 0; i < count; ++i)
                ASSERT_EQ(w.started[i].load(), 1u) << threads << " threads, job " << i << " of " << count;

            range_tally t;
            t.count = 2u + static_cast<std::uint32_t>(round % 15);
            for (auto& n : t.runs) n.store(0, std::memory_order_relaxed);
            pool_run(t.count, tally_job, &t);
            for (std::uint32_t i = 0; i < t.count; ++i) ASSERT_EQ(t.runs[i].load(), 1u) << "plain range after round " << round;
            ASSERT_EQ(t.out_of_range.load(), 0u);
        }
    }
    sim_threads_set(0);
}

// A homed range with a cap on its threads: every job once, on no more
// threads than the cap (the caller among them), the jobs beyond the homes
// taken by the threads that ran those.
struct capped_range {
    std::atomic<std::uint32_t> runs[pool_homed_max];
    std::atomic<std::thread::id> ran_on[pool_homed_max];
};

void capped_job(void* context, std::uint32_t i) noexcept {
    auto& c = *static_cast<capped_range*>(context);
    c.ran_on[i].store(std::this_thread::get_id(), std::memory_order_relaxed);
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // time for every called worker to join
    c.runs[i].fetch_add(1, std::memory_order_relaxed);
}

TEST(WorkerPool, AHomedRangeKeepsToItsCapOnThreads) {
    sim_threads_set(12);
    for (std::uint32_t cap : {1u, 3u, 10u}) {
        for (int round = 0; round < 5; ++round) {
            capped_range c;
            for (auto& n : c.runs) n.store(0, std::memory_order_relaxed);
            std::uint8_t home[14];
            for (std::uint32_t t = 0; t < 14; ++t) home[t] = static_cast<std::uint8_t>(t < 10 ? t : 0xFF);
            pool_run_homed(14, capped_job, &c, home, cap);
            std::vector<std::thread::id> threads;
            for (std::uint32_t i = 0; i < 14; ++i) {
                ASSERT_EQ(c.runs[i].load(), 1u) << "cap " << cap << ", job " << i;
                const std::thread::id id = c.ran_on[i].load();
                if (std::find(threads.begin(), threads.end(), id) == threads.end()) threads.push_back(id);
            }
            EXPECT_LE(threads.size(), cap) << "cap " << cap << ", round " << round;
        }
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
