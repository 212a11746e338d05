// The terrain view's column renderer. Positions are fixed point with 11
// fractional bits (2048 to the map cell), biased by 256 cells so that they
// stay positive; each step moves a quarter cell away from the viewer.
#include "interface/terrain_view.h"

#include "core/arith.h"
#include "core/sine_table.h"
#include "core/worker_pool.h"
#include "interface/palette.h"

namespace {

constexpr std::int32_t position_bias = 524288;  // 256 cells
constexpr std::int32_t start_behind = 928;      // 116 cells, in eighths (times P or Q)
constexpr std::int32_t horizon_lift = 720;

// One interpolation cell: its corner heights as bilinear terms and the mark
// lying on it or on a corner neighbour.
struct sample_cell {
    std::int32_t cx = -1, cy = -1;  // whole cells of the position, with the bias
    std::int32_t h00 = 0, dx = 0, dy = 0, dxy = 0;
    std::uint8_t mark = 0;
};

void load_cell(sample_cell& s, const std::uint8_t* topo, const std::uint8_t* map, std::int32_t bx, std::int32_t by,
               std::int32_t cx, std::int32_t cy) noexcept {
    s.cx = cx;
    s.cy = cy;
    const std::uint32_t x0 = static_cast<std::uint32_t>(bx + cx + 768) & 255u;
    const std::uint32_t x1 = static_cast<std::uint32_t>(bx + cx + 769) & 255u;
    const std::uint32_t y0 = (static_cast<std::uint32_t>(by + cy + 768) & 255u) << 8;
    const std::uint32_t y1 = (static_cast<std::uint32_t>(by + cy + 769) & 255u) << 8;
    const std::int32_t h00 = topo[x0 | y0];
    const std::int32_t h10 = topo[x1 | y0];
    const std::int32_t h01 = topo[x0 | y1];
    const std::int32_t h11 = topo[x1 | y1];
    s.h00 = h00;
    s.dx = (h10 - h00) * 8;
    s.dy = (h01 - h00) * 8;
    s.dxy = h11 - h10 - h01 + h00;
    // A mark on the cell itself wins; among its neighbours the last found wins.
    std::uint8_t m = map[x0 | y0];
    if (m < first_mark_colour) {
        if (map[x1 | y0] >= first_mark_colour) m = map[x1 | y0];
        if (map[x0 | y1] >= first_mark_colour) m = map[x0 | y1];
        if (map[x1 | y1] >= first_mark_colour) m = map[x1 | y1];
    }
    s.mark = m;
}

}  // namespace

std::int32_t terrain_eye_height(const sim_group& group, const being& b) noexcept {
    // Masked: a location read from a file may lie beyond 16383.
    const std::int32_t h = group.land->topography[((b.location_x >> 6) & 255) | (((b.location_y >> 6) & 255) << 8)];
    return h < 128 ? 128 : h;
}

namespace {

// What every column of one picture shares.
struct terrain_frame {
    std::uint8_t* screen;
    const std::uint8_t* topo;
    const std::uint8_t* map;
    std::int32_t bx, by;  // the viewer's map cell
    std::int32_t p, q;    // a quarter cell's step across and along the view, in 1/2048 cells
    std::int32_t eye;
};

// Columns are drawn in strips of 64: a strip's bytes of a row are one 64-byte
// line of the (64-byte aligned) buffer, so strips drawn at once on several
// threads never share a line. Each column reads only the land and the map.
constexpr std::int32_t strip_columns = 64;

void draw_column(const terrain_frame& f, std::int32_t c) noexcept {
    const std::int32_t i = c - 256;
    std::int32_t lowest = 511;  // the column's lowest unpainted row
    std::int32_t horizon = f.eye + horizon_lift;
    std::int32_t fx = i * f.p + start_behind * f.q + position_bias;
    std::int32_t fy = position_bias - i * f.q + start_behind * f.p;
    sample_cell cell;
    std::uint8_t* column = f.screen + c;
    for (;;) {
        const std::int32_t cx = fx >> 11;
        const std::int32_t cy = fy >> 11;
        if (cx != cell.cx || cy != cell.cy) load_cell(cell, f.topo, f.map, f.bx, f.by, cx, cy);
        const std::int32_t wx = (fx >> 8) & 7;
        const std::int32_t wy = (fy >> 8) & 7;
        const std::int32_t z = cell.h00 + floor_shift(cell.dx * wx + cell.dy * wy + cell.dxy * wx * wy, 6);
        const std::uint8_t colour = cell.mark >= first_mark_colour ? cell.mark : static_cast<std::uint8_t>(z);
        std::int32_t top = horizon - z;
        if (top < 0) top = 0;
        for (; lowest >= top; --lowest) column[lowest << 9] = colour;
        if (lowest < 0) break;  // row 0 painted: the column is finished
        horizon -= 1;
        fx -= 2 * f.q;
        fy -= 2 * f.p;
    }
}

void draw_strip(void* context, std::uint32_t strip) noexcept {
    const auto& f = *static_cast<const terrain_frame*>(context);
    const auto first = static_cast<std::int32_t>(strip) * strip_columns;
    for (std::int32_t c = first; c < first + strip_columns; ++c) draw_column(f, c);
}

}  // namespace

void draw_terrain(sim_group& group) noexcept {
    std::uint8_t* screen = group.screen_base + terrain_buffer_at;
    if (group.selected_being < 0) {
        clear_buffer(screen, terrain_buffer_bytes);
        return;
    }
    const being& b = group.beings[group.selected_being];
    terrain_frame f{};
    f.screen = screen;
    f.topo = group.land->topography;
    f.map = group.screen_base + map_buffer_at;
    f.bx = b.location_x >> 6;
    f.by = b.location_y >> 6;
    f.p = trunc_div(sine_of(b.facing + 128u), 105);
    f.q = trunc_div(sine_of(b.facing + 192u), 105);
    f.eye = terrain_eye_height(group, b);
    // The 512 columns are independent, so the strips share out over the
    // simulation's worker threads; the picture is the same on any number.
    pool_run(512 / strip_columns, draw_strip, &f);
}
