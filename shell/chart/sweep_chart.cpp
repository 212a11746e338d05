// The chart across the runs of an experiment, drawn with cairo.
#include "shell/chart/sweep_chart.h"

#include <algorithm>
#include <cmath>

#include "shell/chart/chart_parts.h"

#if TARVOLEN_HAVE_CAIRO

namespace {

using namespace chart_parts;

// Curve colours, told apart on screen and in print; a ninth curve takes the first again.
constexpr colour curve_colours[] = {{0.12, 0.35, 0.75}, {0.85, 0.40, 0.05}, {0.15, 0.55, 0.25},
                                    {0.75, 0.15, 0.45}, {0.45, 0.30, 0.70}, {0.05, 0.55, 0.60},
                                    {0.55, 0.45, 0.10}, {0.40, 0.40, 0.40}};

colour colour_of(std::size_t i) { return curve_colours[i % std::size(curve_colours)]; }

void draw_band(cairo_t* cr, const panel& p, const sweep_curve& c, colour col) {
    cairo_set_source_rgba(cr, col.r, col.g, col.b, 0.18);
    for (std::size_t i = 0; i < c.day.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, p.px(c.day[i]), p.py(c.high[i]));
        else
            cairo_line_to(cr, p.px(c.day[i]), p.py(c.high[i]));
    }
    for (std::size_t i = c.day.size(); i-- > 0;) cairo_line_to(cr, p.px(c.day[i]), p.py(c.low[i]));
    cairo_close_path(cr);
    cairo_fill(cr);
}

void draw_mean(cairo_t* cr, const panel& p, const sweep_curve& c, colour col) {
    use(cr, col);
    cairo_set_line_width(cr, 2);
    for (std::size_t i = 0; i < c.day.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, p.px(c.day[i]), p.py(c.mean[i]));
        else
            cairo_line_to(cr, p.px(c.day[i]), p.py(c.mean[i]));
    }
    if (c.day.size() == 1) cairo_rel_line_to(cr, 0.01, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void draw(cairo_t* cr, const std::vector<sweep_curve>& curves, const std::string& title) {
    const double width = sweep_chart_width, height = sweep_chart_height;
    double most = 1, rate_most = 1, last_day = 0;
    for (const auto& c : curves) {
        for (double h : c.high) most = std::max(most, h);
        for (const auto& r : c.rates) rate_most = std::max({rate_most, r.births, r.deaths});
        if (!c.day.empty()) last_day = std::max(last_day, c.day.back());
    }
    const chart_scale days = chart_scale_for(0, last_day, 10);
    const double left = 84, right = 24, gap = 76, top = 60, bottom = 52;
    const double plot_width = width - left - right;
    const double panels = height - top - gap - bottom;
    const double upper_height = std::round(panels * 300 / 452);
    const panel upper{left, top, plot_width, upper_height, days, scale_above(most, 8)};
    const panel lower{left, upper.top + upper.height + gap, plot_width, panels - upper_height, days,
                      scale_above(rate_most, 4)};

    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    use(cr, ink);
    cairo_set_font_size(cr, 15);
    text_at(cr, title, left, 14, 0, 0);
    draw_axes(cr, upper, "days since the start", "population");
    draw_axes(cr, lower, "days since the start", "per day");

    cairo_save(cr);
    cairo_rectangle(cr, upper.left, upper.top, upper.width, upper.height);
    cairo_clip(cr);
    for (std::size_t i = 0; i < curves.size(); ++i) draw_band(cr, upper, curves[i], colour_of(i));
    for (std::size_t i = 0; i < curves.size(); ++i) draw_mean(cr, upper, curves[i], colour_of(i));
    cairo_restore(cr);

    cairo_save(cr);
    cairo_rectangle(cr, lower.left, lower.top, lower.width, lower.height);
    cairo_clip(cr);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        draw_steps(cr, lower, curves[i].rates, colour_of(i), &chart_rate_span::births);
        const double dash[] = {6, 4};
        cairo_set_dash(cr, dash, 2, 0);
        draw_steps(cr, lower, curves[i].rates, colour_of(i), &chart_rate_span::deaths);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    cairo_restore(cr);

    std::vector<std::string> labels;
    for (const auto& c : curves) labels.push_back(c.label + " (" + std::to_string(c.runs) + ")");
    std::vector<legend_entry> entries;
    for (std::size_t i = 0; i < curves.size(); ++i) entries.push_back({colour_of(i), labels[i].c_str()});
    draw_legend(cr, upper, entries);
    use(cr, ink);
    cairo_set_font_size(cr, 12);
    text_at(cr, "mean of the runs, their range shaded", upper.left, upper.top - 11, 0, 0.5);
    text_at(cr, "births (solid) and deaths (dashed), mean of the runs", lower.left, lower.top - 11, 0, 0.5);
}

}  // namespace

bool sweep_chart_encode(const std::vector<sweep_curve>& curves, const std::string& title,
                        std::vector<std::uint8_t>& out, std::string& error) {
    return chart_png(
        sweep_chart_width, sweep_chart_height, [&](cairo_t* cr) { draw(cr, curves, title); }, out, error);
}

#else

bool sweep_chart_encode(const std::vector<sweep_curve>&, const std::string&, std::vector<std::uint8_t>&,
                        std::string& error) {
    error = "this build draws no charts (it was built without cairo)";
    return false;
}

#endif
