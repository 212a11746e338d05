// The chart of a world's statistics laid out as plain data: filled and
// outlined boxes, lines through points and anchored texts, in the order they
// are drawn, with the boxes that clip them. Every platform draws the same
// layout with its own 2-D drawing (cairo, GDI, the page's canvas), so the
// chart has one shape everywhere; only the font's own letters differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/world_stats.h"

struct chart_colour {
    double red, green, blue;  // 0 to 1
};

struct chart_point {
    double x, y;  // pixels from the top left corner
};

struct chart_box {
    double left, top, width, height;  // pixels
};

enum class chart_shape : std::uint8_t {
    fill,   // the box filled
    frame,  // a line along the box's edges
    line,   // a line through points[first] to points[first + count - 1];
            // a single point is a dot (a line 0.01 pixels long)
    text,   // texts[text]
    area,   // the region inside points[first] to points[first + count - 1]
            // and back to the first, filled
};

// A text placed by its ink (the box its letters cover, as the font draws
// them): align_x of the ink's width lies left of the anchor and align_y of
// its height above it (0, 0 the top left corner at the anchor; 0.5, 0.5
// centred; 1 right or bottom). An upright text reads from bottom to top: it
// is turned a quarter turn anticlockwise about its anchor, and aligned as it
// would be before the turn.
struct chart_text {
    std::string text;  // UTF-8
    double x, y;       // the anchor
    double align_x, align_y;
    double size;       // the font's em size in pixels, sans-serif
    bool upright;
};

struct chart_item {
    chart_shape shape;
    chart_colour colour;
    double line_width = 0;         // frame and line, in pixels
    bool round_caps = false;       // line: its ends are rounded (otherwise cut square at the points)
    std::int32_t clip = -1;        // the index of the box in clips that holds it, or -1 for none
    chart_box box{};               // fill and frame
    std::uint32_t first = 0, count = 0;  // line
    std::uint32_t text = 0;        // text
    double opacity = 1;            // area: 1 covers what is behind, less lets it show through
    double dash_on = 0, dash_off = 0;  // line: dashes and gaps along it, in pixels; 0 for a solid line
};

struct chart_layout {
    double width = 0, height = 0;
    std::vector<chart_item> items;  // in drawing order, later ones over earlier ones
    std::vector<chart_point> points;
    std::vector<chart_text> texts;
    std::vector<chart_box> clips;
};

// The width a text of the platform's sans-serif font advances the pen by at
// an em size of `size` pixels: the legends are set from it.
struct chart_measure {
    double (*advance)(void* context, const char* text, double size);
    void* context;
};

// Lays out rows (at least one; oldest first) over width x height pixels,
// white behind, the title above the panels. layout's vectors are reused, so
// laying out again at the same size allocates only for longer texts. The
// panels share the height as they do at chart_width x chart_height; below
// about 320 x 240 the labels crowd.
void chart_lay_out(chart_layout& layout, double width, double height, const std::vector<stats_row>& rows,
                   const std::string& title, const chart_measure& measure);

// The title the desktop programs give the chart of the world on show.
inline constexpr const char* chart_window_title = "The apes of the island, day by day";
