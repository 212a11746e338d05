// The two 8-bit pixel buffers at the start of the arena, the landscape
// palette their bytes index, and the two point plotters everything is drawn with.
#pragma once

#include <cstdint>

#include "core/line_walk.h"

// Places in the arena: the terrain buffer (512 x 512, pixel (x, y) at
// x | (y << 9)) at its start, the map buffer (256 x 256, pixel (x, y) at
// x | (y << 8), the topography's own layout) directly after it.
inline constexpr std::uint32_t terrain_buffer_at = 0;
inline constexpr std::uint32_t terrain_buffer_bytes = 0x40000;
inline constexpr std::uint32_t map_buffer_at = 0x40000;
inline constexpr std::uint32_t map_buffer_bytes = 0x10000;

// The four reserved palette indices: everything drawn over the landscape.
inline constexpr std::uint8_t overlay_colour = 252;  // cloud dots, speaking marks
inline constexpr std::uint8_t ink_colour = 253;      // lines, dials, text in the terrain buffer
inline constexpr std::uint8_t unseen_colour = 254;   // a being the selected one cannot see
inline constexpr std::uint8_t seen_colour = 255;     // a being it can see, and itself
// A map byte of this or more is a mark lying on that cell.
inline constexpr std::uint8_t first_mark_colour = overlay_colour;

// The pen of plot_map: where to plot and the index every plot writes. The
// owner may change the colour between plots.
struct map_pen {
    std::uint8_t* buffer;  // the map buffer's first byte
    std::uint8_t colour;
};

// Fills out with 256 entries of red, green, blue, each 0..65535 (only the
// high byte reaches the screen): the heights' colours interpolated between
// key points, then the four reserved colours in entries 252..255.
void landscape_palette(std::uint16_t out[768]) noexcept;

// point_visitor callbacks; both return 0 so a line_walk never stops early.
// Neither clips: the caller keeps 0 <= x, y <= 511 (terrain) or 255 (map).
// plot_ink writes ink_colour at x | (y << 9) of the terrain buffer given as
// the context; plot_map writes the pen's colour at x | (y << 8) of its buffer.
std::uint8_t plot_ink(std::int32_t x, std::int32_t y, void* terrain) noexcept;
std::uint8_t plot_map(std::int32_t x, std::int32_t y, void* pen) noexcept;

// Zeroes byte_count / 4 whole 32-bit words from area (the remainder is left
// alone): 0x40000 blanks the terrain buffer, 256 one stretch of a row.
void clear_buffer(std::uint8_t* area, std::uint32_t byte_count) noexcept;
