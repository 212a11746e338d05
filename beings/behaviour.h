// The behaviour pass: every awake being runs the loaded script or its built-in
// behaviour; the awake test and the line-of-sight test serve other modules too.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

void behaviour_pass(sim_group& group) noexcept;

// 0 asleep, 1 awake at night (hungry or still moving), 2 fully awake.
[[nodiscard]] std::int32_t awake_level(const sim_group& group, std::uint32_t index) noexcept;

void being_behaviour(sim_group& group, std::uint32_t index) noexcept;

// 1 when the being in slot index can see world (target_x, target_y), else 0.
[[nodiscard]] std::int32_t line_of_sight(const sim_group& group, std::uint32_t index, std::uint16_t target_x,
                                         std::uint16_t target_y) noexcept;

[[nodiscard]] std::uint8_t turn_toward(std::int32_t dx, std::int32_t dy, std::uint8_t facing, std::uint8_t first_step) noexcept;

// value (a byte) >> 1, negated when value is odd: 0, 0, 1, -1, 2, -2, 3, -3 for 0..7.
[[nodiscard]] constexpr std::int32_t wobble(std::uint8_t value) noexcept {
    const std::int32_t half = value >> 1;
    return (value & 1u) ? -half : half;
}
