// The frame driver: sets up a world, runs one frame (a cycle unless paused,
// then every view in its fixed order), the error lines, the about screen and
// the two buffers' places.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

inline constexpr std::uint32_t terrain_width = 512;   // terrain buffer 512 x 512
inline constexpr std::uint32_t map_width = 256;       // map buffer 256 x 256

// Clears the error list (after a read, mode 0, but for the lines the reader
// marked kept: its warnings about the file) and sets up a world with sim_init(mode, seed,
// 0x50000, 0x40000): mode 2 at program start (makes the arena), 1 a new world,
// 0 after a file was read. Returns the arena start (the terrain buffer), or
// none when there is no arena; modes 0 and 1 without an arena do nothing.
std::uint8_t* interface_init(std::uint8_t mode, std::uint32_t seed) noexcept;

// One frame: stores time_value (sixtieths of a second) as clock_ticks, runs a
// cycle unless paused is 1, and redraws both buffers (the weather overlay
// only when weather_flag is 1). Does nothing while there is no arena.
void interface_frame(std::uint8_t weather_flag, std::uint8_t paused, std::uint32_t time_value) noexcept;

// The drawing half of a frame, in this order: map, terrain, weather overlay,
// meters, error lines, brain. Draws nothing while the about screen is up.
void draw_frame(sim_group& group, std::uint8_t weather_flag) noexcept;

// Draws error line k at (8, 74 + 12 k), and with a full list the overflow
// line at (8, 290), into the terrain buffer.
void draw_errors(sim_group& group) noexcept;

// Shows the about screen in the middle of the terrain buffer with the two
// given lines (either may be none; each is cut to fit the screen), or hides it
// when it is already shown. Outside any frame; frames draw nothing while it is up.
void about_screen(const char* platform_line, const char* interface_line) noexcept;

// 0 the terrain buffer, 1 the map buffer, none otherwise (or with no arena).
[[nodiscard]] std::uint8_t* screen_buffer(std::int32_t which) noexcept;
