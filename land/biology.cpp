// Biology operators: each operator is a pattern over five terms of a map cell
// (slope, height, water, moving sun, total sun), counting a term's value v,
// 256 - v, or nothing; the rating is the average of the counted terms.
#include "land/biology.h"

#include <array>

#include "core/arith.h"
#include "core/sine_table.h"
#include "land/weather.h"

namespace {

enum term : int { term_slope, term_height, term_water, term_moving_sun, term_total_sun, term_count };

// One character per term, in term order: '+' counts v, '-' counts 256 - v,
// '.' leaves the term out. Row n is operator n (biology_area .. biology_eagle).
constexpr std::array<std::array<char, term_count>, biology_operator_count> biology_patterns{{
    {'+', '.', '.', '.', '.'},  //  0 area
    {'.', '+', '.', '.', '.'},  //  1 height
    {'.', '.', '+', '.', '.'},  //  2 water
    {'.', '.', '.', '+', '.'},  //  3 moving sun
    {'.', '.', '.', '.', '+'},  //  4 total sun
    {'.', '-', '+', '.', '+'},  //  5 bush
    {'.', '.', '+', '.', '+'},  //  6 grass
    {'-', '+', '+', '.', '+'},  //  7 tree
    {'.', '.', '+', '-', '.'},  //  8 insect
    {'.', '.', '-', '-', '.'},  //  9 mouse
    {'.', '.', '+', '+', '+'},  // 10 parrot
    {'-', '+', '.', '-', '.'},  // 11 lizard
    {'.', '.', '+', '-', '+'},  // 12 eagle
}};

// What the terms are computed from: the cell's height h, its differences
// towards the next column and row (times 8) and its height above water.
struct cell_shape {
    std::int32_t x, y;   // map cell, 0..255
    std::int32_t dx, dy;
    std::int32_t h, c;   // c = h - 128
};

[[nodiscard]] std::int32_t moving_sun(const land_state& land, const std::int32_t* weather, const cell_shape& s) noexcept {
    const std::int32_t a = biology_sun_angle(land.time);
    // Clear weather and dawn or dusk 105, cloud 135, rain 165: a dimmer sun.
    const std::int32_t k = weather_class(land, weather, s.x * 64, s.y * 64);
    const std::int32_t q = (k % 3) * 30 + 105;
    const std::int32_t sx = (floor_shift(cosine_of(static_cast<std::uint32_t>(a)), 5) + 840) / q;  // 0..16
    const std::int32_t sy = (floor_shift(sine_of(static_cast<std::uint32_t>(a)), 5) + 840) / q;
    return floor_shift(sx * s.c + sy * s.dx, 4) + 128;
}

[[nodiscard]] std::int32_t term_value(int t, const land_state& land, const std::int32_t* weather, const cell_shape& s) noexcept {
    switch (t) {
    case term_slope: return floor_shift(s.dx * s.dx + s.dy * s.dy, 6);  // up to 130050, uncapped
    case term_height: return floor_shift(s.h * s.h, 8);
    case term_water: return floor_shift((128 - s.c) * (128 - s.c), 8);
    case term_moving_sun: return moving_sun(land, weather, s);
    default: return floor_shift(s.c * 11 + s.dx * 11, 4) + 128;  // total sun
    }
}

}  // namespace

std::int32_t biology_rate(const land_state& land, const std::int32_t* weather, std::int32_t x, std::int32_t y,
                          std::int32_t op) noexcept {
    cell_shape s{};
    s.x = x & 255;
    s.y = y & 255;
    s.h = land.topography[s.x + 256 * s.y];
    const std::int32_t hx = land.topography[((s.x + 1) & 255) + 256 * s.y];
    const std::int32_t hy = land.topography[s.x + 256 * ((s.y + 1) & 255)];
    s.dx = (hx - s.h) * 8;
    s.dy = (hy - s.h) * 8;
    s.c = s.h - 128;
    // The sun term counts only from dawn to dusk (32-minute slots 11..36).
    const std::int32_t slot = land.time >> 5;
    const bool sun_up = slot >= 11 && slot <= 36;

    std::int32_t total = 0;
    std::int32_t count = 0;
    const auto& pattern = biology_patterns[static_cast<std::size_t>(op)];
    for (int t = 0; t < term_count; ++t) {
        if (pattern[t] == '.' || (t == term_moving_sun && !sun_up)) continue;
        const std::int32_t v = term_value(t, land, weather, s);
        total += pattern[t] == '+' ? v : 256 - v;
        ++count;
    }
    return count > 0 ? trunc_div(total, count) : total;
}
