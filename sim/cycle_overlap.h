// The one overlap of a cycle's steps that a run of cycles keeps: the weather
// step beside the brain pass, on a thread of its own.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

// One cycle of a run (sim_cycles): the seven steps of sim_cycle in its
// order, except that with more than one thread the weather step (step 3)
// is made on a thread of its own while the brain pass (step 4) runs on the
// pool. The weather step reads and writes the weather field alone, which
// the brain pass never reads, so the world is byte for byte as after
// sim_cycle. A new world's three groups of brains leave most of the pool's
// threads idle, and its weather step is an eighth of its cycle: side by
// side, the runner took a tenth less time on a new world at the default
// thread count (0.416 s against 0.465 s for 3000 cycles), the same on a
// full one.
void run_cycle(sim_group& group) noexcept;

// Makes the weather's thread, once, when run_cycle is to use it; the first
// start of a world calls it after the pool's threads, so that no cycle
// makes a thread. Without it (or when it cannot be made) run_cycle makes
// it at its first need, or takes the steps one after the other.
void run_cycle_prepare() noexcept;

// Which way run_cycle goes: the weather beside the brains when the pool has
// more than one thread (automatic, the start), always, or never. For the
// tests, which run each.
enum class run_cycle_path : std::uint8_t { automatic, plain, overlapped };
void run_cycle_path_set(run_cycle_path path) noexcept;
