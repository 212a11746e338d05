// The parts both charts are laid out from: the colours, axis marks, a panel
// with its two scales, and a builder that appends items to a layout (boxes,
// lines, areas, texts, clips), with the panel's axes, a legend and spans as
// steps. The run's chart (chart_layout) and the chart across an experiment's
// runs (sweep_chart) share them.
#pragma once

#include <string>
#include <vector>

#include "shell/chart/chart_layout.h"
#include "shell/chart/stats_chart.h"

namespace chart_parts {

inline constexpr chart_colour white{1, 1, 1};
inline constexpr chart_colour ink{0.15, 0.15, 0.15};
inline constexpr chart_colour grid{0.88, 0.88, 0.88};
inline constexpr chart_colour population_colour{0.12, 0.35, 0.75};
inline constexpr chart_colour births_colour{0.15, 0.60, 0.25};
inline constexpr chart_colour deaths_colour{0.80, 0.20, 0.15};
inline constexpr chart_colour energy_colour{0.85, 0.50, 0.05};

// Font sizes in pixels and line widths.
inline constexpr double title_size = 15, mark_size = 12, label_size = 13, legend_size = 12;
inline constexpr double grid_width = 1, curve_width = 2, swatch_width = 2.5;

// A number as an axis mark: whole numbers without decimals.
[[nodiscard]] std::string mark_text(double value, double step);

// A scale from 0 whose top lies above the greatest value, so no curve runs
// along the frame.
[[nodiscard]] chart_scale scale_above(double most, int marks);

// One panel: a frame at (left, top) of the given size with its two scales.
struct panel {
    double left, top, width, height;
    chart_scale x, y;

    double px(double v) const { return left + (v - x.low) / (x.high - x.low) * width; }
    double py(double v) const { return top + height - (v - y.low) / (y.high - y.low) * height; }
};

// The two panels of a chart of width x height, one above the other over the
// same days: the upper takes upper_share of 452 of the height the margins
// leave, the lower the rest.
struct two_panels {
    panel upper, lower;
};
[[nodiscard]] two_panels panels_for(double width, double height, double upper_share, const chart_scale& days,
                                    const chart_scale& upper_y, const chart_scale& lower_y);

// Appends items to a layout, each in the clip last set (-1: none).
struct builder {
    chart_layout& layout;
    std::int32_t clip = -1;

    // Starts the layout afresh over width x height.
    void start(double width, double height);
    void fill(chart_colour c, chart_box box);
    void frame(chart_colour c, double width, chart_box box);
    // A line or an area whose points the caller appends next with point().
    void line(chart_colour c, double width, bool round_caps);
    void area(chart_colour c, double opacity);
    void point(double x, double y);
    void segment(chart_colour c, double width, double x0, double y0, double x1, double y1);
    void text(chart_colour c, const std::string& text, double x, double y, double align_x, double align_y,
              double size, bool upright = false);
    void clip_to(const panel& p);
    // A line or area with no points is left out: it would draw nothing.
    void drop_empty();
};

// The panel's grid, marks, frame and axis labels.
void lay_out_axes(builder& b, const panel& p, const char* x_label, const char* y_label);

struct legend_entry {
    chart_colour c;
    const char* label;
};

// The legend in a row above the panel's right end, clear of the curves.
void lay_out_legend(builder& b, const panel& p, const std::vector<legend_entry>& entries,
                    const chart_measure& measure);

// Spans as steps across the panel, solid or dashed (dash_on pixels, then dash_off).
void lay_out_steps(builder& b, const panel& p, const std::vector<chart_rate_span>& spans, chart_colour c,
                   double chart_rate_span::*value, double dash_on = 0, double dash_off = 0);

}  // namespace chart_parts
