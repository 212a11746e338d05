// The frame driver: sets up a world, runs one frame (a cycle unless paused,
// then every view in its fixed order), the about screen, the buffers.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

inline constexpr std::uint32_t terrain_width = 512;   // terrain buffer 512 x 512
inline constexpr std::uint32_t map_width = 256;       // map buffer 256 x 256

// Clears the error list and calls sim_init(mode, seed, 0x50000, 0x40000).
// Returns the arena start, or none when no arena could be made.
std::uint8_t* interface_init(std::uint8_t mode, std::uint32_t seed) noexcept;

// One frame: stores time_value (sixtieths of a second), runs a cycle unless
// paused, and redraws both buffers.
void interface_frame(std::uint8_t weather_flag, std::uint8_t paused, std::uint32_t time_value) noexcept;

void draw_frame(sim_group& group, std::uint8_t weather_flag) noexcept;
void draw_errors(sim_group& group) noexcept;

// Shows the about screen with the two texts, or hides it when shown.
void about_screen(const char* platform_line, const char* interface_line) noexcept;

// 0 the terrain buffer, 1 the map buffer, none otherwise.
[[nodiscard]] std::uint8_t* screen_buffer(std::int32_t which) noexcept;
