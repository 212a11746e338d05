// The chart's layout: two panels of the statistics against the day, their
// grids, marks, frames, labels, curves and legends, as plain data.
#include "shell/chart/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/chart/chart_parts.h"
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

using namespace chart_parts;

template <typename value_of>
void lay_out_curve(builder& b, const panel& p, const std::vector<stats_row>& rows, chart_colour c, value_of value) {
    b.line(c, curve_width, true);
    for (const stats_row& row : rows) b.point(p.px(chart_day(row)), p.py(value(row)));
}

double mean_energy(const stats_row& row) {
    return row.beings ? static_cast<double>(row.energy_sum) / row.beings : 0.0;
}

}  // namespace

void chart_lay_out(chart_layout& layout, double width, double height, const std::vector<stats_row>& rows,
                   const std::string& title, const chart_measure& measure) {
    builder b{layout};
    b.start(width, height);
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
    const auto [upper, lower] = panels_for(width, height, 320, days, scale_above(most, 8), scale_above(energy_most, 4));

    b.fill(white, {0, 0, width, height});
    b.text(ink, title, upper.left, 14, 0, 0, title_size);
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
