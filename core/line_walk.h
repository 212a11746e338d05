// The integer line walker, shared by line of sight and by drawing: it hands
// every point of a straight line to a visitor, which may stop the walk.
#pragma once

#include <cstdint>

// A callback with its context. A nonzero result stops the walk at that point.
struct point_visitor {
    std::uint8_t (*callback)(std::int32_t x, std::int32_t y, void* context);
    void* context;
};

// Visits the max(|dx|, |dy|) + 1 points from (x, y) to (x + dx, y + dy), in
// the manner of Bresenham (a tie goes to the x axis), start point first.
// Points are neither clipped nor wrapped. Returns true when the visitor
// stopped the walk, false when it ran to the end.
bool line_walk(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, const point_visitor& visitor) noexcept;
