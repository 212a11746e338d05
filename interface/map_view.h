// The map view: the island from above in the map buffer, one pixel a map
// cell, with every being's block, the selected being's ring and the pulsing
// dots of a speaking being.
#pragma once

#include <cstdint>

#include "core/line_walk.h"
#include "core/sim_group.h"

// Redraws the whole map buffer: the topography byte for byte, then, while a
// being is selected, every living being's marks in slot order, coloured 255
// when the selected being can see it and 254 when it cannot.
void draw_map(sim_group& group) noexcept;

// Draws the marks of slot index through visitor (plot_map with a map_pen set
// to the being's colour): the 3 x 3 block, the selected being's ring, and for
// an awake speaking being two dots in overlay_colour at the pulse radius in
// the octant nearest its facing (the pen's colour is left at 252 then). Every
// point wraps onto the map (& 255).
void draw_being_mark(const sim_group& group, std::uint32_t index, const point_visitor& visitor) noexcept;

// The pulse radius of a speaking mark at clock_ticks t: 3, 4, 5, 6, changing
// every 16 sixtieths of a second.
[[nodiscard]] constexpr std::int32_t pulse_radius(std::uint32_t t) noexcept {
    return 3 + static_cast<std::int32_t>((t >> 4) & 3u);
}

// The eighth of a turn nearest to a facing: 0 +x, 2 +y, 4 -x, 6 -y.
[[nodiscard]] constexpr std::int32_t facing_octant(std::uint8_t facing) noexcept {
    return (((facing >> 2) + 4) & 63) >> 3;
}
