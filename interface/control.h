// Control input: mouse zones, the held button, keys and menu codes.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

// window: 0 the map window, 1 the terrain window (as the shell passes them).
[[nodiscard]] std::int32_t control_zone(std::int32_t x, std::int32_t y, std::uint8_t ctrl) noexcept;
void control_drag(std::int32_t window, std::int32_t x, std::int32_t y, std::uint8_t ctrl) noexcept;
void control_key(std::int32_t window, std::int32_t code) noexcept;
void being_move(being& b, std::int32_t amount, std::uint8_t mode) noexcept;
