// Initialisation of a world: 2 first start (make the arena, then a new world),
// 1 new world in the existing arena, 0 rebuild around the records a file loaded.
#pragma once

#include <cstdint>

// Returns the arena start, or none when no arena could be made (mode 2).
[[nodiscard]] std::uint8_t* sim_init(std::uint8_t mode, std::uint32_t seed, std::uint32_t land_offset,
                                     std::uint32_t scratch_offset) noexcept;
