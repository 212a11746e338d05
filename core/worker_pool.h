// The worker pool: a fixed set of threads, made once, that share out ranges
// of independent jobs, and the engine's thread-count setting that sizes it.
// Results never depend on the thread count: jobs of a range must not touch
// each other's data, and the caller waits until the whole range is done.
#pragma once

#include <atomic>
#include <cstdint>

// One job of a range: called once for each index, from any of the pool's
// threads (the caller's included). Jobs start in increasing order of index,
// so a job may wait for one of lower index; when they finish is not known.
using pool_job = void (*)(void* context, std::uint32_t index) noexcept;

inline constexpr std::uint32_t pool_max_threads = 64;

// The cores this process can use, at least 1 and at most pool_max_threads:
// the machine's (std::thread::hardware_concurrency), or fewer where the
// process is bound to some of them (taskset, a cpuset) or granted less time
// (a control group's CPU quota). The default of every front end.
[[nodiscard]] std::uint32_t sim_threads_default() noexcept;

// Sets the number of threads that work on each range, the caller included:
// 1 runs every job on the calling thread, 0 asks for the default. Clamped to
// 1..pool_max_threads. Stops and starts worker threads, so it must not be
// called while a range is running (call it between cycles); from a job it
// does nothing. When a thread cannot be started the pool keeps those it has.
void sim_threads_set(std::uint32_t threads) noexcept;

// The number of threads in use (the caller included); the default until set.
[[nodiscard]] std::uint32_t sim_threads() noexcept;

// Makes the threads at the default count unless sim_threads_set made them
// already. The first start of a world calls it, so no cycle starts a thread.
void pool_prepare() noexcept;

// Runs job(context, i) for every i from 0 to count - 1 and returns when all
// have returned. A job that itself calls pool_run gets its range run on its
// own thread. No allocation: the threads are made by sim_threads_set or
// pool_prepare (or, when neither was called, by the first pool_run).
void pool_run(std::uint32_t count, pool_job job, void* context) noexcept;

// The most jobs a homed range can have.
inline constexpr std::uint32_t pool_homed_max = 32;

// As pool_run, except that the range's thread t (0 the caller, t the t-th
// worker it calls) first takes job home[t], for t < count, unless another
// thread took it already or home[t] >= count; every other take is of the
// lowest job not yet taken. So a range that comes again and again keeps a
// job's data in the caches of one core. A job may still wait for one of
// lower index, since a thread takes it only once all of those are taken, but
// a job that is some thread's home must wait for none. `home` has count
// entries, read as the range starts; a range of more than pool_homed_max
// jobs runs as pool_run runs it. At most `threads` threads (the caller
// included) take part, 0 for as many as pool_run would call.
void pool_run_homed(std::uint32_t count, pool_job job, void* context, const std::uint8_t* home,
                    std::uint32_t threads = 0) noexcept;

// Waits, inside a job, until (word & mask) == want: for what a job of lower
// index in the same range is to set. Watches first; when that takes long, as
// when the thread that is to set it has lost its core to another program, it
// offers its own core on every look, so that a range waiting on one thread
// does not keep that thread from running.
void pool_wait_word(const std::atomic<std::uint32_t>& word, std::uint32_t mask, std::uint32_t want) noexcept;
