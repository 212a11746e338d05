// One simulation cycle (one simulated minute), the clock and the cycle rate.
#pragma once

#include "core/sim_group.h"

// Clock, behaviour, weather, brains, energy and movement, removal, rate: in that order.
void sim_cycle(sim_group& group) noexcept;

// Up to `cycles` cycles, exactly as that many calls of sim_cycle with
// clock_ticks one higher for each cycle after the first (the runner's
// sixtieths of a second), but faster: each cycle's clock and behaviour pass
// run beside the brain steps of the cycle before. Stops early after a cycle
// that leaves the world without beings (whose error line, if any, then
// belongs to the last cycle run). Returns the cycles run. The world is as
// after a whole cycle when it returns; until then nothing else may read or
// change it.
std::uint32_t sim_cycles(sim_group& group, std::uint32_t cycles) noexcept;
void clock_advance(sim_group& group) noexcept;
void rate_update(sim_group& group) noexcept;
