// The chart's layout: two panels of the statistics against the day, their
// grids, marks, frames, labels, curves and legends, as plain data.
#include "shell/chart/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/chart/stats_chart.h"

std::vector<chart_rate_span> chart_rates(const std::vector<stats_row>& rows) {
    std::vector<chart_rate_span> spans;
    std::size_t from = 0;  // the row the span starts at (its counts are before it)
    std::uint64_t births = 0, deaths = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        births += rows[i].births;
        deaths += rows[i].deaths;
        const std::uint64_t cycles = rows[i].cycle - rows[from].cycle;
        if (cycles < 1440 && i + 1 < rows.size()) continue;
        if (cycles == 0) break;
        const double per_day = 1440.0 / static_cast<double>(cycles);
        spans.push_back({chart_day(rows[from]), chart_day(rows[i]), births * per_day, deaths * per_day});
        from = i;
        births = deaths = 0;
    }
    return spans;
}

chart_scale chart_scale_for(double low, double high, int marks) {
    if (!(high > low)) high = low + 1;
    const double rough = (high - low) / marks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

namespace {

constexpr chart_colour white{1, 1, 1};
constexpr chart_colour ink{0.15, 0.15, 0.15};
constexpr chart_colour grid{0.88, 0.88, 0.88};
constexpr chart_colour population_colour{0.12, 0.35, 0.75};
constexpr chart_colour births_colour{0.15, 0.60, 0.25};
constexpr chart_colour deaths_colour{0.80, 0.20, 0.15};
constexpr chart_colour energy_colour{0.85, 0.50, 0.05};

// Font sizes in pixels and line widths.
constexpr double title_size = 15, mark_size = 12, label_size = 13, legend_size = 12;
constexpr double grid_width = 1, curve_width = 2, swatch_width = 2.5;

// A number as an axis mark: whole numbers without decimals.
std::string mark_text(double value, double step) {
    char text[32];
    if (step >= 1)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(std::ceil(-std::log10(step))), value);
    return text;
}

// One panel: a frame at (left, top) of the given size with its two scales.
struct panel {
    double left, top, width, height;
    chart_scale x, y;

    double px(double v) const { return left + (v - x.low) / (x.high - x.low) * width; }
    double py(double v) const { return top + height - (v - y.low) / (y.high - y.low) * height; }
};

// Appends items to a layout, each in the clip last set.
struct builder {
    chart_layout& layout;
    std::int32_t clip = -1;

    void fill(chart_colour c, chart_box box) {
        layout.items.push_back({chart_shape::fill, c, 0, false, clip, box, 0, 0, 0});
    }
    void frame(chart_colour c, double width, chart_box box) {
        layout.items.push_back({chart_shape::frame, c, width, false, clip, box, 0, 0, 0});
    }
    // A line whose points the caller appends next with point().
    void line(chart_colour c, double width, bool round_caps) {
        const auto first = static_cast<std::uint32_t>(layout.points.size());
        layout.items.push_back({chart_shape::line, c, width, round_caps, clip, {}, first, 0, 0});
    }
    void point(double x, double y) {
        layout.points.push_back({x, y});
        ++layout.items.back().count;
    }
    void segment(chart_colour c, double width, double x0, double y0, double x1, double y1) {
        line(c, width, false);
        point(x0, y0);
        point(x1, y1);
    }
    void text(chart_colour c, const std::string& text, double x, double y, double align_x, double align_y,
              double size, bool upright = false) {
        const auto index = static_cast<std::uint32_t>(layout.texts.size());
        layout.texts.push_back({text, x, y, align_x, align_y, size, upright});
        layout.items.push_back({chart_shape::text, c, 0, false, clip, {}, 0, 0, index});
    }
    void clip_to(const panel& p) {
        clip = static_cast<std::int32_t>(layout.clips.size());
        layout.clips.push_back({p.left, p.top, p.width, p.height});
    }
    // A line with no points is left out: it would draw nothing.
    void drop_empty_line() {
        if (!layout.items.empty() && layout.items.back().shape == chart_shape::line && layout.items.back().count == 0)
            layout.items.pop_back();
    }
};

// Grid lines sit on the middle of a pixel row or column, so a line one
// pixel wide covers one whole row or column.
void lay_out_axes(builder& b, const panel& p, const char* x_label, const char* y_label) {
    for (double v = p.y.low; v <= p.y.high + p.y.step / 2; v += p.y.step) {
        const double y = std::round(p.py(v)) + 0.5;
        b.segment(grid, grid_width, p.left, y, p.left + p.width, y);
        b.text(ink, mark_text(v, p.y.step), p.left - 6, p.py(v), 1, 0.5, mark_size);
    }
    for (double v = p.x.low; v <= p.x.high + p.x.step / 2; v += p.x.step) {
        const double x = std::round(p.px(v)) + 0.5;
        b.segment(grid, grid_width, x, p.top, x, p.top + p.height);
        b.text(ink, mark_text(v, p.x.step), p.px(v), p.top + p.height + 6, 0.5, 0, mark_size);
    }
    b.frame(ink, grid_width, {p.left + 0.5, p.top + 0.5, p.width - 1, p.height - 1});
    b.text(ink, x_label, p.left + p.width / 2, p.top + p.height + 24, 0.5, 0, label_size);
    b.text(ink, y_label, p.left - 52, p.top + p.height / 2, 0.5, 0.5, label_size, true);
}

struct legend_entry {
    chart_colour c;
    const char* label;
};

// The legend in a row above the panel's right end, clear of the curves.
void lay_out_legend(builder& b, const panel& p, const std::vector<legend_entry>& entries,
                    const chart_measure& measure) {
    double x = p.left + p.width;
    const double y = p.top - 11;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        x -= measure.advance(measure.context, e->label, legend_size);
        b.text(ink, e->label, x, y, 0, 0.5, legend_size);
        b.segment(e->c, swatch_width, x - 28, y, x - 6, y);
        x -= 28 + 18;
    }
}

template <typename value_of>
void lay_out_curve(builder& b, const panel& p, const std::vector<stats_row>& rows, chart_colour c, value_of value) {
    b.line(c, curve_width, true);
    for (const stats_row& row : rows) b.point(p.px(chart_day(row)), p.py(value(row)));
}

void lay_out_steps(builder& b, const panel& p, const std::vector<chart_rate_span>& spans, chart_colour c,
                   double chart_rate_span::*value) {
    b.line(c, curve_width, false);
    for (const chart_rate_span& span : spans) {
        const double y = p.py(span.*value);
        b.point(p.px(span.from_day), y);
        b.point(p.px(span.to_day), y);
    }
    b.drop_empty_line();
}

// A scale from 0 whose top lies above the greatest value, so no curve runs
// along the frame.
chart_scale scale_above(double most, int marks) {
    chart_scale scale = chart_scale_for(0, most, marks);
    if (scale.high <= most) scale.high += scale.step;
    return scale;
}

double mean_energy(const stats_row& row) {
    return row.beings ? static_cast<double>(row.energy_sum) / row.beings : 0.0;
}

}  // namespace

void chart_lay_out(chart_layout& layout, double width, double height, const std::vector<stats_row>& rows,
                   const std::string& title, const chart_measure& measure) {
    layout.width = width;
    layout.height = height;
    layout.items.clear();
    layout.points.clear();
    layout.texts.clear();
    layout.clips.clear();
    if (rows.empty()) return;
    const std::vector<chart_rate_span> spans = chart_rates(rows);
    double most = 1, energy_most = 1;
    for (const auto& r : rows) {
        most = std::max(most, static_cast<double>(r.beings));
        energy_most = std::max(energy_most, mean_energy(r));
    }
    for (const auto& s : spans) most = std::max({most, s.births, s.deaths});
    const chart_scale days = chart_scale_for(chart_day(rows.front()), chart_day(rows.back()), 10);

    // At the chart's own size the upper panel is 320 high and the lower 132;
    // at other sizes they share what is left in that proportion.
    const double left = 84, right = 24, gap = 76, top = 60, bottom = 52;
    const double plot_width = width - left - right;
    const double panels = height - top - gap - bottom;
    const double upper_height = std::round(panels * 320 / 452);
    const panel upper{left, top, plot_width, upper_height, days, scale_above(most, 8)};
    const panel lower{left, upper.top + upper.height + gap, plot_width, panels - upper_height, days,
                      scale_above(energy_most, 4)};

    builder b{layout};
    b.fill(white, {0, 0, width, height});
    b.text(ink, title, left, 14, 0, 0, title_size);
    lay_out_axes(b, upper, "day", "beings; beings per day");
    lay_out_axes(b, lower, "day", "energy");
    // Each panel's curves stay inside its frame.
    b.clip_to(upper);
    lay_out_steps(b, upper, spans, births_colour, &chart_rate_span::births);
    lay_out_steps(b, upper, spans, deaths_colour, &chart_rate_span::deaths);
    lay_out_curve(b, upper, rows, population_colour, [](const stats_row& r) { return double(r.beings); });
    b.clip_to(lower);
    lay_out_curve(b, lower, rows, energy_colour, mean_energy);
    b.clip = -1;
    lay_out_legend(b, upper,
                   {{population_colour, "population"}, {births_colour, "births per day"},
                    {deaths_colour, "deaths per day"}},
                   measure);
    lay_out_legend(b, lower, {{energy_colour, "mean energy"}}, measure);
}
