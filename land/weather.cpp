// Weather: a 128 x 128 torus of pressures P driven by a fixed field D derived
// from the land, stepped in place once per cycle, and the weather class of a
// place from its pressure and the time of day.
#include "land/weather.h"

#include <algorithm>

#include "core/arith.h"

namespace {

constexpr std::uint32_t weather_side = 128;
constexpr std::uint32_t weather_mask = 127;
constexpr std::uint32_t row_stride = weather_row_stride;

constexpr std::int32_t cloud_pressure = 32768;  // above: cloudy
constexpr std::int32_t rain_pressure = 98304;   // above: rain
constexpr std::uint32_t init_steps = 256;

[[nodiscard]] constexpr std::uint32_t p_index(std::uint32_t wx, std::uint32_t wy) noexcept {
    return row_stride * (wx & weather_mask) + 2 * (wy & weather_mask);
}

// Deltas of loop row a, measured from the field as it stands. Lanes follow
// the field's own interleaving so the loop reads every row contiguously:
// lane 2b holds delta(a, b) = D(a, b) + P(a - 1, b) - P(a + 1, b) +
// P(a, b - 1) - P(a, b + 1); the odd lanes are by-products nobody reads.
// All sums wrap modulo 2^32.
void measure_row(const std::uint32_t* w, std::uint32_t a, std::uint32_t (&lane)[row_stride]) noexcept {
    const std::uint32_t* prev = w + row_stride * ((a - 1) & weather_mask);
    const std::uint32_t* row = w + row_stride * a;
    const std::uint32_t* next = w + row_stride * ((a + 1) & weather_mask);
    lane[0] = row[1] + prev[0] - next[0] + row[row_stride - 2] - row[2];  // b = 0: b - 1 wraps to 127
    for (std::uint32_t i = 2; i < row_stride - 2; ++i) lane[i] = row[i + 1] + prev[i] - next[i] + row[i - 2] - row[i + 2];
    lane[row_stride - 2] = row[row_stride - 1] + prev[row_stride - 2] - next[row_stride - 2] + row[row_stride - 4] - row[0];
}

constexpr std::uint32_t block_rows = 8;  // loop rows whose changes are held back together

}  // namespace

std::int32_t weather_class(const land_state& land, const std::int32_t* weather, std::int32_t x, std::int32_t y) noexcept {
    const std::uint32_t hour32 = land.time >> 5;  // 32-minute slots of the day
    if (hour32 == 11 || hour32 == 36) return 6;     // dawn 352..383, dusk 1152..1183
    const std::int32_t base = (hour32 < 11 || hour32 > 36) ? 3 : 0;
    // Map cell modulo 256 (negative coordinates included), then weather cell.
    const std::int32_t wx = ((floor_shift(x, 6) + 512) & 255) >> 1;
    const std::int32_t wy = ((floor_shift(y, 6) + 512) & 255) >> 1;
    const std::int32_t p = weather_pressure(weather, wx, wy);
    if (p > rain_pressure) return base + 2;
    if (p > cloud_pressure) return base + 1;
    return base;
}

// The rule: for a = 0..127 (outer), b = 0..127 (inner), measure delta(a, b)
// and add (delta - avg) >> 7 to P(b, a) at once, so later deltas see it.
// Done that way every change lands on a different cache line; this keeps the
// exact result while doing the work row by row:
// - Each row's deltas are measured before any of its changes is made. Only
//   three reads of a row can see a change of the same row: P(a - 1, a) at
//   b = a (changed at b = a - 1), P(a, a) at b = a + 1 (changed at b = a),
//   and, in rows 0 and 127, the read at b = 127 of the cell changed at b = 0
//   (- P(a, b + 1) = - P(0, 0), - P(a + 1, b) = - P(0, 127)). Those deltas
//   are corrected in loop order.
// - A change to P(b, a) is next read by rows b - 1 .. b + 1 (and P(0, a) by
//   row 127). Changes that a later row of the same block of block_rows rows
//   reads are made at once; the rest are held and added at the end of the
//   block, eight neighbouring cells of a column at a time.
void weather_step(sim_group& group) noexcept {
    std::uint32_t* w = reinterpret_cast<std::uint32_t*>(group.weather);
    const std::uint32_t avg = static_cast<std::uint32_t>(floor_shift(group.weather[weather_sum_index], 7));
    const auto change = [avg](std::uint32_t delta) noexcept {
        return static_cast<std::uint32_t>(floor_shift(static_cast<std::int32_t>(delta - avg), 7));
    };
    std::uint32_t sum = 0;
    std::uint32_t lane[row_stride];
    std::uint32_t held[block_rows][weather_side];  // held[a - a0][b]: change for P(b, a)
    for (std::uint32_t a0 = 0; a0 < weather_side; a0 += block_rows) {
        const bool last_block = a0 + block_rows >= weather_side;
        const std::uint32_t read_later = std::min(a0 + block_rows, weather_mask);  // last x-row this block reads
        for (std::uint32_t a = a0; a < a0 + block_rows; ++a) {
            measure_row(w, a, lane);
            if (a >= 1) lane[2 * a] += change(lane[2 * a - 2]);
            if (a < weather_mask) lane[2 * a + 2] += change(lane[2 * a]);
            if (a == 0 || a == weather_mask) lane[2 * weather_mask] -= change(lane[0]);

            std::uint32_t* changes = held[a - a0];
            for (std::uint32_t b = 0; b < weather_side; ++b) {
                changes[b] = change(lane[2 * b]);
                sum += lane[2 * b];
            }
            for (std::uint32_t b = a; b <= read_later; ++b) {
                w[row_stride * b + 2 * a] += changes[b];
                changes[b] = 0;
            }
            if (last_block && a != 0) {  // row 127 reads the whole of x-row 0
                w[2 * a] += changes[0];
                changes[0] = 0;
            }
        }
        for (std::uint32_t b = 0; b < weather_side; ++b) {
            std::uint32_t* column = w + row_stride * b + 2 * a0;
            for (std::uint32_t k = 0; k < block_rows; ++k) column[2 * k] += held[k][b];
        }
    }
    w[weather_sum_index] = sum;
}

void weather_init(sim_group& group) noexcept {
    std::int32_t* w = group.weather;
    const std::uint8_t* t = group.land->topography;
    // Pressure from each 2 x 2 block of heights, 0 at the water level.
    for (std::uint32_t wy = 0; wy < weather_side; ++wy) {
        for (std::uint32_t wx = 0; wx < weather_side; ++wx) {
            const std::uint32_t c = 2 * wx + 256 * 2 * wy;
            const std::int32_t heights = t[c] + t[c + 1] + t[c + 256] + t[c + 257];
            w[p_index(wx, wy)] = (heights - 512) * 256;
        }
    }
    // Drive: the pressure's gradient along x plus along y.
    for (std::uint32_t wx = 0; wx < weather_side; ++wx) {
        for (std::uint32_t wy = 0; wy < weather_side; ++wy) {
            std::int32_t d = wrap_sub(w[p_index(wx + 1, wy)], w[p_index(wx - 1, wy)]);
            d = wrap_add(d, wrap_sub(w[p_index(wx, wy + 1)], w[p_index(wx, wy - 1)]));
            w[p_index(wx, wy) + 1] = d;
        }
    }
    for (std::uint32_t wx = 0; wx < weather_side; ++wx)
        for (std::uint32_t wy = 0; wy < weather_side; ++wy) w[p_index(wx, wy)] = 0;
    // The running sum carries over from the previous world.
    for (std::uint32_t i = 0; i < init_steps; ++i) weather_step(group);
}
