// One simulation cycle (one simulated minute), the clock and the cycle rate.
#pragma once

#include "core/sim_group.h"

// Clock, behaviour, weather, brains, energy and movement, removal, rate: in that order.
void sim_cycle(sim_group& group) noexcept;
void clock_advance(sim_group& group) noexcept;
void rate_update(sim_group& group) noexcept;
