// One simulation cycle (one simulated minute), the clock and the cycle rate.
#pragma once

#include "core/sim_group.h"

// Clock, behaviour, weather, brains, energy and movement, removal, rate: in
// that order, each step over the whole group before the next begins.
void sim_cycle(sim_group& group) noexcept;

// Up to `cycles` cycles, each as sim_cycle makes it (with its weather step
// beside its brain pass: sim/cycle_overlap.h), clock_ticks one higher for
// each cycle after the first (the runner's sixtieths of a second). Stops
// early after a cycle that leaves the world without beings (whose error
// line, if any, then belongs to the last cycle run). Returns the cycles run.
std::uint32_t sim_cycles(sim_group& group, std::uint32_t cycles) noexcept;

void clock_advance(sim_group& group) noexcept;
void rate_update(sim_group& group) noexcept;
