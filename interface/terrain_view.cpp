// The terrain view's column renderer, eight columns at a time. Positions are
// fixed point with 11 fractional bits (2048 to the map cell), biased by 256
// cells so that they stay positive; each step moves a quarter cell away.
#include "interface/terrain_view.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/arith.h"
#include "core/sine_table.h"
#include "core/worker_pool.h"
#include "interface/palette.h"

namespace {

constexpr std::int32_t position_bias = 524288;  // 256 cells
constexpr std::int32_t start_behind = 928;      // 116 cells, in eighths (times P or Q)
constexpr std::int32_t horizon_lift = 720;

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
// threads never share a line. Each column reads only the cells' table.
constexpr std::int32_t strip_columns = 64;

// A strip's run starts: row r of the strip at [(r + 1) * strip_columns], its
// column k at + k; 0 where no run starts, else (mark or 1) << 8 | height, the
// high byte 1 meaning "coloured by the height in the low byte". The first row
// (r = -1) is where a finished column's steps go: the row pass never reads it.
constexpr std::ptrdiff_t table_rows = 513;
using run_starts = std::uint16_t[table_rows * strip_columns];

// Columns are marched eight at a time, one per 16-bit lane of a vector of the
// compiler (GCC and Clang). The arithmetic is the plain unsigned arithmetic of
// each element, wrapping at 2^16; a signed view is taken where a value is
// shifted arithmetically (a floor, as floor_shift) or compared.
constexpr std::int32_t lanes = 8;
using lane_words = std::uint16_t __attribute__((vector_size(16)));
using lane_signed = std::int16_t __attribute__((vector_size(16)));
using lane_bytes = std::uint8_t __attribute__((vector_size(8)));
using lane_pairs = std::uint64_t __attribute__((vector_size(16)));  // two cells' terms, or lanes 0-3 and 4-7

// The interleaving shuffles of 16-bit elements: the first or second halves
// of a and b, element by element, or their first or second 64-bit halves.
lane_words low_words(lane_words a, lane_words b) noexcept {
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
lane_words high_words(lane_words a, lane_words b) noexcept {
    return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
lane_words low_halves(lane_words a, lane_words b) noexcept {
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
}
lane_words high_halves(lane_words a, lane_words b) noexcept {
    return __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
}

// Every interpolation cell of the island, at the index X0 | Y0 << 8 of its
// first corner: its four terms (base, dX, dY, dXY) as 16-bit words, so that
// one 8-byte read fetches a sample's cell. base is the run start (see
// run_starts) of the first corner, (mark or 1) << 8 plus its height h00;
// adding the interpolation's rise keeps the high byte, since the height stays
// within 0 to 255. Rebuilt by draw_terrain for each picture (a frame is drawn
// by one thread at a time), read by the strips.
alignas(64) std::uint16_t cell_terms[65536][4];

// The eight cells from (x, y) on: the rows y and y + 1 of the topography and
// of the map, each with its first byte repeated after its last (the wrap).
void build_cells(const std::uint8_t* t0, const std::uint8_t* t1, const std::uint8_t* m0, const std::uint8_t* m1,
                 std::uint16_t (*out)[4]) noexcept {
    auto widen = [](const std::uint8_t* at) noexcept {
        lane_bytes b;
        std::memcpy(&b, at, sizeof b);
        return __builtin_convertvector(b, lane_words);
    };
    const lane_words h00 = widen(t0), h10 = widen(t0 + 1), h01 = widen(t1), h11 = widen(t1 + 1);
    const lane_words dx = (h10 - h00) * 8;
    const lane_words dy = (h01 - h00) * 8;
    const lane_words dxy = h11 - h10 - h01 + h00;
    // A mark on the cell itself wins; among its neighbours the last found
    // wins: the diagonal over the lower over the right one.
    const lane_words m00 = widen(m0), m10 = widen(m0 + 1), m01 = widen(m1), m11 = widen(m1 + 1);
    const lane_words none = (lane_words){} + 1;
    lane_words mark = m10 >= first_mark_colour ? m10 : none;
    mark = m01 >= first_mark_colour ? m01 : mark;
    mark = m11 >= first_mark_colour ? m11 : mark;
    mark = m00 >= first_mark_colour ? m00 : mark;
    const lane_words base = mark << 8 | h00;
    // Interleaved into the cells' four words, two cells to a vector.
    const lane_words base_dy = low_words(base, dy), dx_dxy = low_words(dx, dxy);          // cells 0-3
    const lane_words base_dy_4 = high_words(base, dy), dx_dxy_4 = high_words(dx, dxy);  // cells 4-7
    const lane_words cells[4] = {low_words(base_dy, dx_dxy), high_words(base_dy, dx_dxy), low_words(base_dy_4, dx_dxy_4),
                                 high_words(base_dy_4, dx_dxy_4)};
    std::memcpy(out, cells, sizeof cells);
}

// Builds the rows 32 block to 32 block + 31 of cell_terms; context: the frame.
void build_cell_rows(void* context, std::uint32_t block) noexcept {
    const auto& f = *static_cast<const terrain_frame*>(context);
    for (std::uint32_t y = block * 32; y < block * 32 + 32; ++y) {
        const std::uint32_t y1 = (y + 1) & 255u;
        std::uint8_t rows[4][256 + lanes];
        std::memcpy(rows[0], f.topo + (y << 8), 256);
        std::memcpy(rows[1], f.topo + (y1 << 8), 256);
        std::memcpy(rows[2], f.map + (y << 8), 256);
        std::memcpy(rows[3], f.map + (y1 << 8), 256);
        for (auto& row : rows) row[256] = row[0];
        for (std::uint32_t x = 0; x < 256; x += lanes)
            build_cells(rows[0] + x, rows[1] + x, rows[2] + x, rows[3] + x, &cell_terms[y << 8 | x]);
    }
}

// Marches the eight columns c0 to c0 + 7 away from the viewer without
// painting, in lockstep. A step paints the rows from the lowest unpainted one
// up to its top row, if any; here each step only stores its run start at the
// lowest unpainted row, painting or not, and moves that row up past its top.
// A step that paints nothing is overwritten by the later step that does paint
// that row, so the entry left on each row is that of the first step to reach
// it. A column that has reached row 0 is finished: its lowest row stays at -1
// and its further steps go to the table's unread row until all eight are
// finished. starts: the table's column c0 in its unread first row (one row
// every strip_columns entries), all 0 on entry.
void march_lanes(const terrain_frame& f, std::int32_t c0, std::uint16_t* starts) noexcept {
    // Each lane's position is kept as its cell, X0 | Y0 << 8, and the low 16
    // bits of fx and fy (the position inside the cell and the cell's last five
    // bits): a step, at most a quarter cell, moves into the neighbouring
    // cell on an axis exactly when it changes bits 11 to 15 there.
    lane_words cell, fx, fy;
    for (std::int32_t k = 0; k < lanes; ++k) {
        const std::int32_t i = c0 + k - 256;
        const std::int32_t x = i * f.p + start_behind * f.q + position_bias - f.skipped * 2 * f.q;
        const std::int32_t y = position_bias - i * f.q + start_behind * f.p - f.skipped * 2 * f.p;
        fx[k] = static_cast<std::uint16_t>(x);
        fy[k] = static_cast<std::uint16_t>(y);
        cell[k] = static_cast<std::uint16_t>(((f.bx + (x >> 11) + 768) & 255) | ((f.by + (y >> 11) + 768) & 255) << 8);
    }
    const auto step_x = static_cast<std::uint16_t>(-2 * f.q);
    const auto step_y = static_cast<std::uint16_t>(-2 * f.p);
    // The cell's move on crossing: X0 up or down by 1 within its byte, Y0 by 256.
    const std::uint16_t move_x = f.q < 0 ? 1 : 0xFFFF;
    const std::uint16_t move_y = f.p < 0 ? 0x0100 : 0xFF00;
    const lane_words lane = {0, 1, 2, 3, 4, 5, 6, 7};
    lane_signed lowest = (lane_signed){} + 511;  // each column's lowest unpainted row
    auto edge = static_cast<std::int16_t>(f.eye + horizon_lift - f.skipped - 1);  // the horizon less 1
    for (;;) {
        // The lanes' cells: two per vector of 64-bit terms, then transposed
        // into one vector per term.
        std::uint16_t index[lanes];
        std::memcpy(index, &cell, sizeof index);
        std::uint64_t at[lanes];
        for (std::int32_t k = 0; k < lanes; ++k) std::memcpy(&at[k], cell_terms[index[k]], 8);
        const lane_words c01 = reinterpret_cast<lane_words>((lane_pairs){at[0], at[1]});
        const lane_words c23 = reinterpret_cast<lane_words>((lane_pairs){at[2], at[3]});
        const lane_words c45 = reinterpret_cast<lane_words>((lane_pairs){at[4], at[5]});
        const lane_words c67 = reinterpret_cast<lane_words>((lane_pairs){at[6], at[7]});
        const lane_words a = low_words(c01, c23), b = high_words(c01, c23);  // lanes 0, 2 and 1, 3
        const lane_words c = low_words(c45, c67), d = high_words(c45, c67);
        const lane_words bd03 = low_words(a, b), ef03 = high_words(a, b);  // base, dX and dY, dXY of lanes 0-3
        const lane_words bd47 = low_words(c, d), ef47 = high_words(c, d);
        const lane_words base = low_halves(bd03, bd47), dx = high_halves(bd03, bd47);
        const lane_words dy = low_halves(ef03, ef47), dxy = high_halves(ef03, ef47);

        const lane_words wx = (fx >> 8) & 7;
        const lane_words wy = (fy >> 8) & 7;
        // The bilinear rise dX wx + dY wy + dXY wx wy, in 64ths, on the base:
        // within +-16320, so exact in 16 bits, as are its partial sums.
        const lane_words rise = (dx + dxy * wy) * wx + dy * wy;
        const lane_words start = base + reinterpret_cast<lane_words>(reinterpret_cast<lane_signed>(rise) >> 6);
        // Each lane's entry of its lowest row, within the 513 x 64 entries.
        const lane_words slot = (reinterpret_cast<lane_words>(lowest) + 1) * strip_columns + lane;
#pragma GCC unroll 8
        for (std::int32_t k = 0; k < lanes; ++k) starts[slot[k]] = start[k];
        // The top row less 1, the height in the low byte; a finished lane stays at -1.
        const lane_signed top = edge - reinterpret_cast<lane_signed>(start & 255);
        lowest = lowest < top ? lowest : top;
        lowest = lowest > -1 ? lowest : -1;
        const lane_pairs done = reinterpret_cast<lane_pairs>(lowest);
        if ((done[0] & done[1]) == ~std::uint64_t{0}) break;  // row 0 reached in every lane
        edge = static_cast<std::int16_t>(edge - 1);
        const lane_words next_x = fx + step_x, next_y = fy + step_y;
        const auto crossed_x = reinterpret_cast<lane_words>(((next_x ^ fx) & 0xF800) != 0);
        const auto crossed_y = reinterpret_cast<lane_words>(((next_y ^ fy) & 0xF800) != 0);
        cell = (cell & 0xFF00) | ((cell + (crossed_x & move_x)) & 0x00FF);
        cell += crossed_y & move_y;
        fx = next_x;
        fy = next_y;
    }
}

// Marches the strip's columns, then paints it in one pass over the rows from
// the bottom, each column carrying the colour of its latest run start. Every
// row of the strip is written once; the table lives on the stack (64 KiB and
// one row).
void draw_strip(void* context, std::uint32_t strip) noexcept {
    const auto& f = *static_cast<const terrain_frame*>(context);
    const auto first = static_cast<std::int32_t>(strip) * strip_columns;
    alignas(64) run_starts starts = {};
    for (std::int32_t k = 0; k < strip_columns; k += lanes) march_lanes(f, first + k, &starts[k]);
    std::uint16_t colour[strip_columns] = {};
    for (std::int32_t row = 511; row >= 0; --row) {
        std::uint8_t* line = f.screen + (row << 9) + first;
        const std::uint16_t* row_starts = &starts[(row + 1) * strip_columns];
        for (std::int32_t k = 0; k < strip_columns; ++k) {
            const std::uint16_t start = row_starts[k];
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
    const being* selected = selected_living(group);
    if (!selected) {
        clear_buffer(screen, terrain_buffer_bytes);
        return;
    }
    const being& b = *selected;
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
    // The cells' rows, then the 512 columns, are independent, so both share
    // out over the simulation's worker threads; the picture is the same on
    // any number.
    pool_run(256 / 32, build_cell_rows, &f);
    pool_run(512 / strip_columns, draw_strip, &f);
}
