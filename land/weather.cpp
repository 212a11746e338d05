// Weather: a 128 x 128 torus of pressures P driven by a fixed field D derived
// from the land, stepped in place once per cycle, and the weather class of a
// place from its pressure and the time of day.
#include "land/weather.h"

#include "core/arith.h"

namespace {

constexpr std::uint32_t weather_side = 128;
constexpr std::uint32_t weather_mask = 127;
constexpr std::uint32_t row_stride = 256;  // integers from P(wx, wy) to P(wx + 1, wy)

constexpr std::int32_t cloud_pressure = 32768;  // above: cloudy
constexpr std::int32_t rain_pressure = 98304;   // above: rain
constexpr std::uint32_t init_steps = 256;

[[nodiscard]] constexpr std::uint32_t p_index(std::uint32_t wx, std::uint32_t wy) noexcept {
    return row_stride * (wx & weather_mask) + 2 * (wy & weather_mask);
}

}  // namespace

std::int32_t weather_pressure(const std::int32_t* weather, std::int32_t wx, std::int32_t wy) noexcept {
    return weather[row_stride * static_cast<std::uint32_t>(wx) + 2 * static_cast<std::uint32_t>(wy)];
}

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

void weather_step(sim_group& group) noexcept {
    std::int32_t* w = group.weather;
    const std::int32_t avg = floor_shift(w[weather_sum_index], 7);
    std::uint32_t sum = 0;  // wraps modulo 2^32
    for (std::uint32_t a = 0; a < weather_side; ++a) {
        const std::int32_t* prev = w + row_stride * ((a - 1) & weather_mask);
        const std::int32_t* row = w + row_stride * a;
        const std::int32_t* next = w + row_stride * ((a + 1) & weather_mask);
        for (std::uint32_t b = 0; b < weather_side; ++b) {
            const std::uint32_t bm = 2 * ((b - 1) & weather_mask);
            const std::uint32_t bp = 2 * ((b + 1) & weather_mask);
            std::int32_t delta = wrap_add(row[2 * b + 1], prev[2 * b]);
            delta = wrap_sub(delta, next[2 * b]);
            delta = wrap_add(delta, row[bm]);
            delta = wrap_sub(delta, row[bp]);
            // The change lands on the transposed cell (b, a).
            std::int32_t& target = w[row_stride * b + 2 * a];
            target = wrap_add(target, floor_shift(wrap_sub(delta, avg), 7));
            sum += static_cast<std::uint32_t>(delta);
        }
    }
    w[weather_sum_index] = static_cast<std::int32_t>(sum);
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
