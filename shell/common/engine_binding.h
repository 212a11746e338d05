// The engine entries the desktop shell drives, bound to the real engine.
#pragma once

#include "shell/common/shell_state.h"
#include "stats/stats_history.h"

// The engine table for shell_start; lives for the whole program.
[[nodiscard]] const shell_engine& engine_binding() noexcept;

// The rows the engine table's statistics entries have taken of the world on
// show, oldest first: one at its start and one every statistics_every cycles.
[[nodiscard]] const stats_history& population_history() noexcept;
