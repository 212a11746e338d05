// The chart's layout drawn with cairo: on any cairo surface (the GTK
// program's population window) and into a PNG file (the Linux runner).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/chart/chart_layout.h"

// Text widths as cairo sets cr's current font face at a given size.
[[nodiscard]] chart_measure chart_cairo_measure(cairo_t* cr);

// Draws the layout on cr from (0, 0); cr's state is left as it was.
void chart_cairo_draw(cairo_t* cr, const chart_layout& layout);

// Lays out rows (at least one) over width x height and draws them on cr,
// in the chart's sans-serif face, reusing layout's room.
void chart_draw(cairo_t* cr, chart_layout& layout, double width, double height, const std::vector<stats_row>& rows,
                const std::string& title);

// Draws a picture of width x height with draw and encodes it as a PNG file's
// bytes. The font caches and fontconfig's set-up go afterwards: a chart is
// drawn once, at the end of a run, and nothing is left for a leak checker to
// find. (So a program that goes on drawing text, as the desktop program
// does, draws on its own surface and never calls this.) False with a reason
// in error.
bool chart_cairo_png(int width, int height, const std::function<void(cairo_t*)>& draw,
                     std::vector<std::uint8_t>& out, std::string& error);
