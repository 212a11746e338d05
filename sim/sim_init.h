// Initialisation of a world: 2 first start (make the arena, then a new world),
// 1 new world in the existing arena, 0 rebuild around the records a file loaded.
#pragma once

#include <cstdint>

// In every mode the rate counters are cleared and clock_ticks and rate_start
// set to seed. A new world takes its land seed and then its max_beings / 4
// founders from the working seed (seed >> 16, seed & 0xFFFF); every mode
// regenerates the island from the land seed (land_offset and scratch_offset
// as for arena_make and land_generate), derives the weather and clears the
// brains; mode 0 keeps the land seed, time, date and beings the file gave.
// Any mode other than 0 and 2 acts as 1. Returns the arena start, or none
// when no arena could be made (mode 2) or none was made yet (modes 0 and 1).
[[nodiscard]] std::uint8_t* sim_init(std::uint8_t mode, std::uint32_t seed, std::uint32_t land_offset,
                                     std::uint32_t scratch_offset) noexcept;
