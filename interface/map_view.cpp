// The map view: topography, being blocks, the selection ring, speaking dots.
#include "interface/map_view.h"

#include <array>
#include <cstring>

#include "beings/behaviour.h"
#include "interface/palette.h"

namespace {

// A speaking dot: which of the two axes the radius runs along, the signs of
// the radius and of the side offset 2, and the octants that light it. The
// table is walked top to bottom, so the plotting order is fixed.
struct speaking_dot {
    bool radius_along_x;  // point (r, 2) when true, (2, r) when false, before the signs
    std::int8_t radius_sign;
    std::int8_t side_sign;
    std::uint8_t octant_a, octant_b;
};

constexpr std::array<speaking_dot, 8> speaking_dots = {{
    {true, +1, -1, 0, 7},   // (mx + r, my - 2)
    {true, +1, +1, 0, 1},   // (mx + r, my + 2)
    {false, +1, +1, 1, 2},  // (mx + 2, my + r)
    {false, +1, -1, 2, 3},  // (mx - 2, my + r)
    {true, -1, +1, 3, 4},   // (mx - r, my + 2)
    {true, -1, -1, 4, 5},   // (mx - r, my - 2)
    {false, -1, -1, 5, 6},  // (mx - 2, my - r)
    {false, -1, +1, 6, 7},  // (mx + 2, my - r)
}};

void plot_wrapped(const point_visitor& v, std::int32_t x, std::int32_t y) noexcept {
    v.callback(x & 255, y & 255, v.context);
}

}  // namespace

void draw_being_mark(const sim_group& group, std::uint32_t index, const point_visitor& visitor) noexcept {
    const being& b = group.beings[index];
    const std::int32_t mx = b.location_x >> 6;
    const std::int32_t my = b.location_y >> 6;
    std::int32_t r = pulse_radius(group.clock_ticks);

    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) plot_wrapped(visitor, mx + dx, my + dy);

    if (static_cast<std::int32_t>(index) == group.selected_being) {
        for (std::int32_t k = -1; k <= 1; ++k) {
            plot_wrapped(visitor, mx + k, my - 2);
            plot_wrapped(visitor, mx + k, my + 2);
            plot_wrapped(visitor, mx - 2, my + k);
            plot_wrapped(visitor, mx + 2, my + k);
        }
        r = r + 1;  // clear of the ring
    }

    if (awake_level(group, index) == 0 || b.speaking == 0) return;
    static_cast<map_pen*>(visitor.context)->colour = overlay_colour;
    const std::int32_t o = facing_octant(b.facing);
    for (const speaking_dot& d : speaking_dots) {
        if (o != d.octant_a && o != d.octant_b) continue;
        const std::int32_t along = d.radius_sign * r;
        const std::int32_t side = d.side_sign * 2;
        if (d.radius_along_x)
            plot_wrapped(visitor, mx + along, my + side);
        else
            plot_wrapped(visitor, mx + side, my + along);
    }
}

void draw_map(sim_group& group) noexcept {
    std::uint8_t* map = group.screen_base + map_buffer_at;
    std::memcpy(map, group.land->topography, map_buffer_bytes);
    if (!selected_living(group)) return;
    const auto selected = static_cast<std::uint32_t>(group.selected_being);
    map_pen pen{map, seen_colour};
    const point_visitor visitor{plot_map, &pen};
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        const being& b = group.beings[i];
        pen.colour = line_of_sight(group, selected, b.location_x, b.location_y) == 1 ? seen_colour : unseen_colour;
        draw_being_mark(group, i, visitor);
    }
}
