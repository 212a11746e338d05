// Weather: 128 x 128 cells of pressure P and drive D plus a running sum S,
// stepped once per cycle; the weather class (0..6) of a world place.
// Index of P(wx, wy) is 256 wx + 2 wy, of D(wx, wy) one more; S at 32768.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

inline constexpr std::uint32_t weather_sum_index = 32768;

// Derives D from the topography, zeroes P and runs 256 steps (S carries over).
void weather_init(sim_group& group) noexcept;

// One weather step, in place, in the fixed loop order.
void weather_step(sim_group& group) noexcept;

// Integers from P(wx, wy) to P(wx + 1, wy); P(wx, wy + 1) lies 2 on.
inline constexpr std::uint32_t weather_row_stride = 256;

// P(wx, wy); wx and wy 0..127. Inline: the weather overlay reads all 16384.
[[nodiscard]] inline std::int32_t weather_pressure(const std::int32_t* weather, std::int32_t wx,
                                                   std::int32_t wy) noexcept {
    return weather[weather_row_stride * static_cast<std::uint32_t>(wx) + 2 * static_cast<std::uint32_t>(wy)];
}

// Class 0..6 at world (x, y): 0 clear, 1 cloudy, 2 rain by day; 3, 4, 5 by
// night; 6 dawn or dusk. Any x, y (negative too) is wrapped onto the map.
[[nodiscard]] std::int32_t weather_class(const land_state& land, const std::int32_t* weather, std::int32_t x, std::int32_t y) noexcept;
