// The meters and the weather overlay. Every stroke is one plot_ink or one
// line_walk with plot_ink; divisions truncate towards zero.
#include "interface/meters.h"

#include "core/arith.h"
#include "core/line_walk.h"
#include "core/sine_table.h"
#include "interface/palette.h"
#include "interface/weather_icons.h"
#include "land/weather.h"

namespace {

constexpr std::int32_t cloud_pressure = 0x8000;
constexpr std::int32_t rain_pressure = 0x18000;

// The terrain buffer with its ink plotter: the one pen of the meters.
struct ink {
    point_visitor visitor;
    void dot(std::int32_t x, std::int32_t y) const noexcept { visitor.callback(x, y, visitor.context); }
    void line(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) const noexcept {
        line_walk(x, y, dx, dy, visitor);
    }
};

// Row of a bar's mark for a value counted up from the bar's foot at row 45.
std::int32_t bar_row(std::int32_t value) noexcept { return value > 40 ? 5 : 45 - value; }

std::int32_t s(std::int32_t a) noexcept { return sine_of(static_cast<std::uint32_t>(a)); }

// Twelve or eight outward ticks around a dial centred on (cx, cy).
void dial_ticks(const ink& pen, std::int32_t cx, std::int32_t cy, std::int32_t count) noexcept {
    for (std::int32_t n = 0; n < count; ++n) {
        const std::int32_t a = (256 * n / count) & 255;
        const std::int32_t p = s(a);
        const std::int32_t q = s(a + 64);
        pen.line(cx + trunc_div(p, 1600), cy + trunc_div(q, 1600), trunc_div(p, 5440), trunc_div(q, 5440));
    }
}

// A needle from (cx, cy) at byte angle a, 0 up and turning clockwise.
void needle(const ink& pen, std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t scale) noexcept {
    pen.line(cx, cy, trunc_div(s(a), scale), -trunc_div(s(a + 64), scale));
}

void being_instruments(const ink& pen, const being& b) noexcept {
    for (std::int32_t k = 0; k <= 40; k += 2) {
        pen.dot(466, 5 + k);
        pen.dot(506, 5 + k);
        pen.dot(466 + k, 45);
        pen.dot(466 + k, 5);
        pen.dot(438, 5 + k);
        pen.dot(430, 5 + k);
        pen.dot(456, 5 + k);
        pen.dot(448, 5 + k);
    }
    for (std::int32_t k = 0; k <= 8; k += 2) {
        pen.dot(430 + k, 5);
        pen.dot(430 + k, 45);
        pen.dot(448 + k, 5);
        pen.dot(448 + k, 45);
    }
    dial_ticks(pen, 486, 25, 8);
    pen.line(448, 25, -1, 0);
    pen.line(456, 25, 1, 0);
    pen.line(448, 15, -2, 0);
    pen.line(456, 15, 2, 0);
    pen.line(448, 35, -2, 0);
    pen.line(456, 35, 2, 0);
    for (std::int32_t k = 0; k < 8; ++k) {
        const std::uint32_t g = (b.genetics >> (2 * k)) & 3u;
        if (g != 0) pen.line(448, 56 + 5 * k, 8, 0);
        if (g == 3) pen.line(448, 57 + 5 * k, 8, 0);
    }
    pen.line(481, 70, 5, 11);
    pen.line(486, 81, 5, -11);
    pen.line(491, 70, -10, 0);
    if (being_female(b.genetics)) {
        pen.line(486, 80, 0, 6);
        pen.line(484, 83, 4, 0);
    } else {
        pen.line(491, 70, 4, -4);
        pen.line(495, 66, -2, 0);
        pen.line(495, 66, 0, 2);
    }
    pen.line(486, 25, trunc_div(s(b.facing + 64), 2016), trunc_div(s(b.facing), 2016));
    // The beings keep speed to 39 and energy to 3840 (rows 6 and 15), but a
    // loaded file may hold up to 255 and 65535: such a mark stops at the
    // frame's top row instead of landing outside the buffer.
    if (b.speed != 0) pen.line(431, bar_row(b.speed), 6, 0);
    if (b.energy > 127) pen.line(449, bar_row(b.energy >> 7), 6, 0);
}

}  // namespace

void draw_meters(sim_group& group) noexcept {
    const ink pen{{plot_ink, group.screen_base + terrain_buffer_at}};
    for (std::int32_t k = 0; k <= 40; k += 2) {
        pen.dot(5, 5 + k);
        pen.dot(45, 5 + k);
        pen.dot(5 + k, 45);
        pen.dot(5 + k, 5);
    }
    dial_ticks(pen, 25, 25, 12);

    const land_state& land = *group.land;
    std::int32_t w;
    if (const being* selected = selected_living(group)) {
        const being& b = *selected;
        being_instruments(pen, b);
        w = weather_class(land, group.weather, b.location_x, b.location_y);
    } else {
        w = weather_class(land, group.weather, 0, 0);
    }

    const std::int32_t day = land.date[0];
    needle(pen, 33, 25, (64 * day / 7) & 255, 5440);   // month: a turn every 28 days
    needle(pen, 17, 25, (64 * day / 91) & 255, 5440);  // year: a turn every 364 days
    const std::int32_t minute = land.time;
    needle(pen, 25, 25, (64 * minute / 180) & 255, 2688);  // hours: a turn every 720 minutes
    needle(pen, 25, 25, (64 * minute / 15) & 255, 2016);   // minutes: a turn every hour

    if (w < 0 || w > 6) return;  // no picture for a class outside the table
    const auto& picture = weather_icons[static_cast<std::size_t>(w)];
    for (std::int32_t r = 0; r < 32; ++r) {
        const std::uint32_t row = picture[static_cast<std::size_t>(r)];
        for (std::int32_t j = 0; j < 32; ++j)
            if (row & (0x80000000u >> j)) pen.dot(5 + j, 55 + r);
    }
}

void draw_weather_overlay(sim_group& group) noexcept {
    map_pen pen{group.screen_base + map_buffer_at, overlay_colour};
    for (std::int32_t wy = 0; wy < 128; ++wy) {
        for (std::int32_t wx = 0; wx < 128; ++wx) {
            const std::int32_t p = weather_pressure(group.weather, wx, wy);
            if (p > cloud_pressure) plot_map(2 * wx + 1, 2 * wy + 1, &pen);
            if (p > rain_pressure) plot_map(2 * wx, 2 * wy, &pen);
        }
    }
}
