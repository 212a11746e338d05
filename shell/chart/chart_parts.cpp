// The parts both charts are laid out from.
#include "shell/chart/chart_parts.h"

#include <cmath>
#include <cstdio>

namespace chart_parts {

std::string mark_text(double value, double step) {
    char text[32];
    if (step >= 1)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(std::ceil(-std::log10(step))), value);
    return text;
}

chart_scale scale_above(double most, int marks) {
    chart_scale scale = chart_scale_for(0, most, marks);
    if (scale.high <= most) scale.high += scale.step;
    return scale;
}

two_panels panels_for(double width, double height, double upper_share, const chart_scale& days,
                      const chart_scale& upper_y, const chart_scale& lower_y) {
    const double left = 84, right = 24, gap = 76, top = 60, bottom = 52;
    const double plot_width = width - left - right;
    const double panels = height - top - gap - bottom;
    const double upper_height = std::round(panels * upper_share / 452);
    const panel upper{left, top, plot_width, upper_height, days, upper_y};
    return {upper, {left, upper.top + upper.height + gap, plot_width, panels - upper_height, days, lower_y}};
}

void builder::start(double width, double height) {
    layout.width = width;
    layout.height = height;
    layout.items.clear();
    layout.points.clear();
    layout.texts.clear();
    layout.clips.clear();
    clip = -1;
}

void builder::fill(chart_colour c, chart_box box) {
    layout.items.push_back({chart_shape::fill, c, 0, false, clip, box, 0, 0, 0});
}

void builder::frame(chart_colour c, double width, chart_box box) {
    layout.items.push_back({chart_shape::frame, c, width, false, clip, box, 0, 0, 0});
}

void builder::line(chart_colour c, double width, bool round_caps) {
    const auto first = static_cast<std::uint32_t>(layout.points.size());
    layout.items.push_back({chart_shape::line, c, width, round_caps, clip, {}, first, 0, 0});
}

void builder::area(chart_colour c, double opacity) {
    const auto first = static_cast<std::uint32_t>(layout.points.size());
    chart_item item{chart_shape::area, c, 0, false, clip, {}, first, 0, 0};
    item.opacity = opacity;
    layout.items.push_back(item);
}

void builder::point(double x, double y) {
    layout.points.push_back({x, y});
    ++layout.items.back().count;
}

void builder::segment(chart_colour c, double width, double x0, double y0, double x1, double y1) {
    line(c, width, false);
    point(x0, y0);
    point(x1, y1);
}

void builder::text(chart_colour c, const std::string& text, double x, double y, double align_x, double align_y,
                   double size, bool upright) {
    const auto index = static_cast<std::uint32_t>(layout.texts.size());
    layout.texts.push_back({text, x, y, align_x, align_y, size, upright});
    layout.items.push_back({chart_shape::text, c, 0, false, clip, {}, 0, 0, index});
}

void builder::clip_to(const panel& p) {
    clip = static_cast<std::int32_t>(layout.clips.size());
    layout.clips.push_back({p.left, p.top, p.width, p.height});
}

void builder::drop_empty() {
    if (layout.items.empty()) return;
    const chart_item& last = layout.items.back();
    if ((last.shape == chart_shape::line || last.shape == chart_shape::area) && last.count == 0)
        layout.items.pop_back();
}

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

void lay_out_steps(builder& b, const panel& p, const std::vector<chart_rate_span>& spans, chart_colour c,
                   double chart_rate_span::*value, double dash_on, double dash_off) {
    b.line(c, curve_width, false);
    b.layout.items.back().dash_on = dash_on;
    b.layout.items.back().dash_off = dash_off;
    for (const chart_rate_span& span : spans) {
        const double y = p.py(span.*value);
        b.point(p.px(span.from_day), y);
        b.point(p.px(span.to_day), y);
    }
    b.drop_empty();
}

}  // namespace chart_parts
