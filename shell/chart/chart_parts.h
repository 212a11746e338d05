// The parts the charts are drawn from, with cairo: colours, axis marks,
// text placed by its alignment, a panel with its two scales and frame, a
// legend, and PNG bytes from a cairo stream. The run's chart (stats_chart)
// and the chart across runs (sweep_chart) share them.
#pragma once

#if TARVOLEN_HAVE_CAIRO

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/chart/stats_chart.h"

namespace chart_parts {

struct colour {
    double r, g, b;
};
inline constexpr colour ink{0.15, 0.15, 0.15};
inline constexpr colour grid{0.88, 0.88, 0.88};
inline constexpr colour population_colour{0.12, 0.35, 0.75};
inline constexpr colour births_colour{0.15, 0.60, 0.25};
inline constexpr colour deaths_colour{0.80, 0.20, 0.15};
inline constexpr colour energy_colour{0.85, 0.50, 0.05};

void use(cairo_t* cr, colour c);

// A number as an axis mark: whole numbers without decimals.
std::string mark_text(double value, double step);

// Text with its box's point (align_x, align_y), each 0 to 1, at (x, y).
void text_at(cairo_t* cr, const std::string& text, double x, double y, double align_x, double align_y);

// One panel: a frame at (left, top) of the given size with its two scales.
struct panel {
    double left, top, width, height;
    chart_scale x, y;

    double px(double v) const { return left + (v - x.low) / (x.high - x.low) * width; }
    double py(double v) const { return top + height - (v - y.low) / (y.high - y.low) * height; }
};

// The panel's grid, marks, frame and axis labels.
void draw_axes(cairo_t* cr, const panel& p, const char* x_label, const char* y_label);

struct legend_entry {
    colour c;
    const char* label;
};

// The legend in a row above the panel's right end, clear of the curves.
void draw_legend(cairo_t* cr, const panel& p, const std::vector<legend_entry>& entries);

// Spans as steps across the panel.
void draw_steps(cairo_t* cr, const panel& p, const std::vector<chart_rate_span>& spans, colour c,
                double chart_rate_span::*value);

// Draws a picture of the given size with draw (on white or its own
// background) and encodes it as a PNG file's bytes. The font caches and
// fontconfig's set-up go afterwards: a chart is drawn once, at the end of a
// run, and nothing is left for a leak checker to find. (So a program that
// goes on drawing text, as the desktop program does, draws on its own
// surface and never calls this.) False with a reason in error.
bool chart_png(int width, int height, const std::function<void(cairo_t*)>& draw, std::vector<std::uint8_t>& out,
               std::string& error);

// A scale from 0 whose top lies above the greatest value, so no curve runs
// along the frame.
chart_scale scale_above(double most, int marks);

}  // namespace chart_parts

#endif
