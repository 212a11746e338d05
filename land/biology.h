// Biology operators: how suitable a map cell is for one of thirteen kinds of
// life, from the slope, height, water depth, moving sun and total sun there.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

inline constexpr std::int32_t biology_operator_count = 13;

// Rating of map cell (x, y) (low 8 bits used) for operator 0..12 (the caller
// checks the range). Reads the topography, the time and the weather class;
// changes nothing. Roughly 0..256, unclamped: a cliff counted negatively for
// slope goes far below 0.
[[nodiscard]] std::int32_t biology_rate(const land_state& land, const std::int32_t* weather, std::int32_t x, std::int32_t y,
                                        std::int32_t op) noexcept;

// Byte angle of the sun at minute time of the day: (time * 64 / 180 + 32) & 255.
[[nodiscard]] constexpr std::int32_t biology_sun_angle(std::int32_t time) noexcept { return ((time * 64) / 180 + 32) & 255; }
