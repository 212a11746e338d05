// The worker pool: a fixed set of threads, made once, that share out ranges
// of independent jobs, and the engine's thread-count setting that sizes it.
// Results never depend on the thread count: jobs of a range must not touch
// each other's data, and the caller waits until the whole range is done.
//
// One thread at a time may use the pool: the thread that runs the world (a
// desktop program's main loop, the runner's main thread, a test). A job may
// call pool_run too, and that range runs on the job's own thread.
#pragma once

#include <cstdint>

// One job of a range: called once for each index, from any of the pool's
// threads (the caller's included). The indices are taken in increasing
// order, so a range whose longest jobs come first ends soonest; when a job
// finishes is not known. A job must not wait for another job of its range.
using pool_job = void (*)(void* context, std::uint32_t index) noexcept;

inline constexpr std::uint32_t pool_max_threads = 64;

// The cores this process can use, at least 1 and at most pool_max_threads:
// the machine's (std::thread::hardware_concurrency), or fewer where the
// process is bound to some of them (taskset, a cpuset) or granted less time
// (a control group's CPU quota). The default of every front end.
[[nodiscard]] std::uint32_t sim_threads_default() noexcept;

// Sets the number of threads that work on each range, the caller included:
// 1 runs every job on the calling thread, 0 asks for the default. Clamped to
// 1..pool_max_threads. Starts the worker threads that are missing and never
// stops one: a smaller count leaves the others asleep, so going from one
// count to another and back (a desktop program pausing and running on)
// makes no thread. When a thread cannot be started the pool keeps those it
// has. Call it between ranges; from a job it does nothing.
void sim_threads_set(std::uint32_t threads) noexcept;

// The number of threads in use (the caller included); the default until set.
[[nodiscard]] std::uint32_t sim_threads() noexcept;

// Makes the threads at the count set (the default unless sim_threads_set was
// called). The first start of a world calls it, so no cycle starts a thread.
void pool_prepare() noexcept;

// Runs job(context, i) for every i from 0 to count - 1 and returns when all
// have returned. Wakes only as many threads as the range has jobs beyond the
// caller's own. A job that itself calls pool_run gets its range run on its
// own thread. No allocation: the threads are made by sim_threads_set or
// pool_prepare (or, when neither was called, by the first pool_run).
void pool_run(std::uint32_t count, pool_job job, void* context) noexcept;
