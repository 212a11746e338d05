// The terrain view's column renderer. Positions are fixed point with 11
// fractional bits (2048 to the map cell), biased by 256 cells so that they
// stay positive; each step moves a quarter cell away from the viewer.
#include "interface/terrain_view.h"

#include <algorithm>
#include <cstddef>

#include "core/arith.h"
#include "core/sine_table.h"
#include "core/worker_pool.h"
#include "interface/palette.h"

namespace {

constexpr std::int32_t position_bias = 524288;  // 256 cells
constexpr std::int32_t start_behind = 928;      // 116 cells, in eighths (times P or Q)
constexpr std::int32_t horizon_lift = 720;

// One interpolation cell: its corner heights as bilinear terms and what
// colours it, a mark lying on it or on a corner neighbour, or its height.
struct sample_cell {
    std::int32_t cx = -1, cy = -1;  // whole cells of the position, with the bias
    // The run start (see run_starts) of the first corner: (mark or 1) << 8,
    // plus its height h00. Adding the interpolation's rise keeps the high
    // byte, since the height stays within 0 to 255.
    std::int32_t base = 0;
    std::int32_t dx = 0, dy = 0, dxy = 0;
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
    s.base = (m >= first_mark_colour ? m : 1) << 8 | h00;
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
    std::int32_t skipped;  // the first steps of every column, which paint nothing
};

// Columns are drawn in strips of 64: a strip's bytes of a row are one 64-byte
// line of the (64-byte aligned) buffer, so strips drawn at once on several
// threads never share a line. Each column reads only the land and the map.
constexpr std::int32_t strip_columns = 64;

// A strip's run starts: [row][column of the strip], 0 where no run starts,
// else (mark or 1) << 8 | height, the high byte 1 meaning "coloured by the
// height in the low byte".
using run_starts = std::uint16_t[512][strip_columns];

// Marches one column's line away from the viewer without painting. A step
// paints the rows from the lowest unpainted one up to its top row, if any;
// here each step only stores its run start at the lowest unpainted row,
// painting or not, and moves that row up past its top. A step that paints
// nothing is overwritten by the later step that does paint that row, so the
// entry left on each row is that of the first step to reach it, and the march
// has no branch but its end and the cell reload. starts: the column's entries
// (&table[0][k], one row every strip_columns), all 0 on entry.
void march_column(const terrain_frame& f, std::int32_t c, std::uint16_t* starts) noexcept {
    const std::int32_t i = c - 256;
    std::ptrdiff_t lowest = 511;                                 // the column's lowest unpainted row
    std::ptrdiff_t edge = f.eye + horizon_lift - f.skipped - 1;  // the horizon less 1: one above the top row of height 0
    std::int32_t fx = i * f.p + start_behind * f.q + position_bias - f.skipped * 2 * f.q;
    std::int32_t fy = position_bias - i * f.q + start_behind * f.p - f.skipped * 2 * f.p;
    sample_cell cell;
    for (;;) {
        const std::int32_t cx = fx >> 11;
        const std::int32_t cy = fy >> 11;
        if (cx != cell.cx || cy != cell.cy) load_cell(cell, f.topo, f.map, f.bx, f.by, cx, cy);
        const std::int32_t wx = (fx >> 8) & 7;
        const std::int32_t wy = (fy >> 8) & 7;
        // The bilinear rise dX wx + dY wy + dXY wx wy, in 64ths, on the base.
        const std::int32_t start = cell.base + floor_shift((cell.dx + cell.dxy * wy) * wx + cell.dy * wy, 6);
        starts[lowest * strip_columns] = static_cast<std::uint16_t>(start);
        lowest = std::min<std::ptrdiff_t>(lowest, edge - (start & 255));  // top row less 1, the height in the low byte
        if (lowest < 0) break;  // row 0 reached: the column is finished
        edge -= 1;
        fx -= 2 * f.q;
        fy -= 2 * f.p;
    }
}

// Marches the strip's columns, then paints it in one pass over the rows from
// the bottom, each column carrying the colour of its latest run start. Every
// row of the strip is written once; the table lives on the stack (64 KiB).
void draw_strip(void* context, std::uint32_t strip) noexcept {
    const auto& f = *static_cast<const terrain_frame*>(context);
    const auto first = static_cast<std::int32_t>(strip) * strip_columns;
    alignas(64) run_starts starts = {};
    for (std::int32_t k = 0; k < strip_columns; ++k) march_column(f, first + k, &starts[0][k]);
    std::uint16_t colour[strip_columns] = {};
    for (std::int32_t row = 511; row >= 0; --row) {
        std::uint8_t* line = f.screen + (row << 9) + first;
        for (std::int32_t k = 0; k < strip_columns; ++k) {
            const std::uint16_t start = starts[row][k];
            const std::uint16_t high = start >> 8;
            const std::uint16_t run_colour = high == 1 ? start & 255 : high;
            colour[k] = start != 0 ? run_colour : colour[k];
            line[k] = static_cast<std::uint8_t>(colour[k]);
        }
    }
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
    // An interpolated height never exceeds the land's highest, so a step
    // reaches row 511 only once its horizon is down to 511 + highest: the
    // steps before paint nothing and are not taken (at least 82 of them, the
    // eye being 128 or more).
    std::uint8_t highest = 0;
    for (const std::uint8_t h : group.land->topography) highest = std::max(highest, h);
    f.skipped = f.eye + horizon_lift - 511 - highest;
    // The 512 columns are independent, so the strips share out over the
    // simulation's worker threads; the picture is the same on any number.
    pool_run(512 / strip_columns, draw_strip, &f);
}
