// Biology operators: how suitable a map cell is for one of thirteen kinds of
// life, from the slope, height, water depth, moving sun and total sun there.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

inline constexpr std::int32_t biology_operator_count = 13;

// Rating of map cell (x, y) (low 8 bits used) for operator 0..12 (the caller
// checks the range). Reads the topography, the time and the weather class.
[[nodiscard]] std::int32_t biology_rate(const land_state& land, const std::int32_t* weather, std::int32_t x, std::int32_t y,
                                        std::int32_t op) noexcept;
