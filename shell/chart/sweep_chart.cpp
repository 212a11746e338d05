// The chart across the runs of an experiment, laid out from the chart's
// parts and drawn with cairo.
#include "shell/chart/sweep_chart.h"

#include <algorithm>
#include <cmath>

#include "shell/chart/chart_parts.h"

#if TARVOLEN_HAVE_CAIRO
#include "shell/chart/chart_cairo.h"
#endif

namespace {

using namespace chart_parts;

// Curve colours, told apart on screen and in print; a ninth curve takes the first again.
constexpr chart_colour curve_colours[] = {{0.12, 0.35, 0.75}, {0.85, 0.40, 0.05}, {0.15, 0.55, 0.25},
                                          {0.75, 0.15, 0.45}, {0.45, 0.30, 0.70}, {0.05, 0.55, 0.60},
                                          {0.55, 0.45, 0.10}, {0.40, 0.40, 0.40}};
constexpr double band_opacity = 0.18;

chart_colour colour_of(std::size_t i) { return curve_colours[i % std::size(curve_colours)]; }

// The range of the runs: the greatest values forwards, the least back.
void lay_out_band(builder& b, const panel& p, const sweep_curve& c, chart_colour col) {
    b.area(col, band_opacity);
    for (std::size_t i = 0; i < c.day.size(); ++i) b.point(p.px(c.day[i]), p.py(c.high[i]));
    for (std::size_t i = c.day.size(); i-- > 0;) b.point(p.px(c.day[i]), p.py(c.low[i]));
    b.drop_empty();
}

void lay_out_mean(builder& b, const panel& p, const sweep_curve& c, chart_colour col) {
    b.line(col, curve_width, true);
    for (std::size_t i = 0; i < c.day.size(); ++i) b.point(p.px(c.day[i]), p.py(c.mean[i]));
    b.drop_empty();
}

}  // namespace

void sweep_chart_lay_out(chart_layout& layout, const std::vector<sweep_curve>& curves, const std::string& title,
                         const chart_measure& measure) {
    const double width = sweep_chart_width, height = sweep_chart_height;
    builder b{layout};
    b.start(width, height);
    double most = 1, rate_most = 1, last_day = 0;
    for (const auto& c : curves) {
        for (double h : c.high) most = std::max(most, h);
        for (const auto& r : c.rates) rate_most = std::max({rate_most, r.births, r.deaths});
        if (!c.day.empty()) last_day = std::max(last_day, c.day.back());
    }
    const chart_scale days = chart_scale_for(0, last_day, 10);
    const auto [upper, lower] = panels_for(width, height, 300, days, scale_above(most, 8), scale_above(rate_most, 4));

    b.fill(white, {0, 0, width, height});
    b.text(ink, title, upper.left, 14, 0, 0, title_size);
    lay_out_axes(b, upper, "days since the start", "population");
    lay_out_axes(b, lower, "days since the start", "per day");

    b.clip_to(upper);
    for (std::size_t i = 0; i < curves.size(); ++i) lay_out_band(b, upper, curves[i], colour_of(i));
    for (std::size_t i = 0; i < curves.size(); ++i) lay_out_mean(b, upper, curves[i], colour_of(i));
    b.clip_to(lower);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        lay_out_steps(b, lower, curves[i].rates, colour_of(i), &chart_rate_span::births);
        lay_out_steps(b, lower, curves[i].rates, colour_of(i), &chart_rate_span::deaths, 6, 4);
    }
    b.clip = -1;

    std::vector<std::string> labels;
    for (const auto& c : curves) labels.push_back(c.label + " (" + std::to_string(c.runs) + ")");
    std::vector<legend_entry> entries;
    for (std::size_t i = 0; i < curves.size(); ++i) entries.push_back({colour_of(i), labels[i].c_str()});
    lay_out_legend(b, upper, entries, measure);
    b.text(ink, "mean of the runs, their range shaded", upper.left, upper.top - 11, 0, 0.5, legend_size);
    b.text(ink, "births (solid) and deaths (dashed), mean of the runs", lower.left, lower.top - 11, 0, 0.5,
           legend_size);
}

#if TARVOLEN_HAVE_CAIRO

bool sweep_chart_encode(const std::vector<sweep_curve>& curves, const std::string& title,
                        std::vector<std::uint8_t>& out, std::string& error) {
    chart_layout layout;
    return chart_cairo_png(
        sweep_chart_width, sweep_chart_height,
        [&](cairo_t* cr) {
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            sweep_chart_lay_out(layout, curves, title, chart_cairo_measure(cr));
            chart_cairo_draw(cr, layout);
        },
        out, error);
}

#else

bool sweep_chart_encode(const std::vector<sweep_curve>&, const std::string&, std::vector<std::uint8_t>&,
                        std::string& error) {
    error = "this build draws no charts (it was built without cairo)";
    return false;
}

#endif
