// The chart of a run's statistics, drawn with cairo.
#include "shell/chart/stats_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/chart/chart_parts.h"

// Turns the statistics rows of a run into a chart of two panels, population with births and deaths
// per day above and mean energy below. chart_draw works out the rate spans and the scales, then
// draws axes, curves and legends on a given cairo context; chart_encode calls it on an image of
// its own and returns the picture as PNG bytes. Both panels share one scale of days, and the panel
// type maps values to positions for the drawing helpers. chart_draw needs at least one row.
// Without cairo, chart_available gives false and chart_encode only reports an error.
std::vector<chart_rate_span> chart_rates(const std::vector<stats_row>& rows) {
    std::vector<chart_rate_span> spans;
    std::size_t from = 0;  // the row the span starts at (its counts are before it)
    std::uint64_t births = 0, deaths = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        births += rows[i].births;
        deaths += rows[i].deaths;
        const std::uint64_t cycles = rows[i].cycle - rows[from].cycle;
        // A span closes at the first row at least 1440 cycles after its start, or at the last row,
        // so the final span may be shorter. With a row each 600 cycles the first span closes after
        // 1800.
        if (cycles < 1440 && i + 1 < rows.size()) continue;
        // Only the last row can get here with no cycles passed; stopping avoids a division by
        // zero.
        if (cycles == 0) break;
        // Scales the counts to a day: 30 births in 1800 cycles are 30 * 0.8 = 24 per day.
        const double per_day = 1440.0 / static_cast<double>(cycles);
        spans.push_back({chart_day(rows[from]), chart_day(rows[i]), births * per_day, deaths * per_day});
        // The next span starts where this one ended, so the spans join without gaps, as draw_steps
        // expects.
        from = i;
        births = deaths = 0;
    }
    return spans;
}

// Picks a step of 1, 2, 5 or 10 times a power of ten, the smallest that is not below the range
// divided by marks, and widens both ends to whole steps. For 0 to 37 with 8 marks the rough step
// is 4.625, so the step is 5 and the scale runs from 0 to 40.
chart_scale chart_scale_for(double low, double high, int marks) {
    // An empty range would give a rough step of 0, which has no logarithm, and later a division by
    // zero in the panel.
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

#if TARVOLEN_HAVE_CAIRO

namespace {

using namespace chart_parts;

template <typename value_of>
void draw_line(cairo_t* cr, const panel& p, const std::vector<stats_row>& rows, colour c, value_of value) {
    use(cr, c);
    cairo_set_line_width(cr, 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double x = p.px(chart_day(rows[i])), y = p.py(value(rows[i]));
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    // A move alone strokes nothing, so a tiny line is added for the round cap to widen into a dot.
    if (rows.size() == 1) cairo_rel_line_to(cr, 0.01, 0);  // a dot for a single row
    // The cap stays set in the context until chart_draw restores it, so the legends are not
    // affected.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A row without beings counts as 0 rather than dividing by zero.
double mean_energy(const stats_row& row) {
    return row.beings ? static_cast<double>(row.energy_sum) / row.beings : 0.0;
}

}  // namespace

bool chart_available() { return true; }

void chart_draw(cairo_t* cr, double width, double height, const std::vector<stats_row>& rows,
                const std::string& title) {
    const std::vector<chart_rate_span> spans = chart_rates(rows);
    // Starting from 1 gives a usable scale even when all the values are 0.
    double most = 1, energy_most = 1;
    for (const auto& r : rows) {
        most = std::max(most, static_cast<double>(r.beings));
        energy_most = std::max(energy_most, mean_energy(r));
    }
    // Rates and population share the upper panel's scale, so the greatest of all three sets its
    // top.
    for (const auto& s : spans) most = std::max({most, s.births, s.deaths});
    const chart_scale days = chart_scale_for(chart_day(rows.front()), chart_day(rows.back()), 10);

    // At the chart's own size the upper panel is 320 high and the lower 132;
    // at other sizes they share what is left in that proportion.
    const double left = 84, right = 24, gap = 76, top = 60, bottom = 52;
    const double plot_width = width - left - right;
    // The margins and the gap take 188, so a height of 640 leaves 452, split into 320 and 132.
    const double panels = height - top - gap - bottom;
    const double upper_height = std::round(panels * 320 / 452);
    const panel upper{left, top, plot_width, upper_height, days, scale_above(most, 8)};
    // The lower panel takes the remainder, so rounding the upper height loses no space.
    const panel lower{left, upper.top + upper.height + gap, plot_width, panels - upper_height, days,
                      scale_above(energy_most, 4)};

    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    use(cr, ink);
    cairo_set_font_size(cr, 15);
    text_at(cr, title, left, 14, 0, 0);

    draw_axes(cr, upper, "day", "beings; beings per day");
    draw_axes(cr, lower, "day", "energy");
    // Each panel's curves stay inside its frame.
    cairo_save(cr);
    cairo_rectangle(cr, upper.left, upper.top, upper.width, upper.height);
    cairo_clip(cr);
    draw_steps(cr, upper, spans, births_colour, &chart_rate_span::births);
    draw_steps(cr, upper, spans, deaths_colour, &chart_rate_span::deaths);
    // Drawn after the rates, so the population curve lies on top where they cross.
    draw_line(cr, upper, rows, population_colour, [](const stats_row& r) { return double(r.beings); });
    cairo_restore(cr);
    cairo_save(cr);
    cairo_rectangle(cr, lower.left, lower.top, lower.width, lower.height);
    cairo_clip(cr);
    draw_line(cr, lower, rows, energy_colour, mean_energy);
    cairo_restore(cr);
    // The legends sit above the frames, so they are drawn after the clip has been lifted.
    draw_legend(cr, upper, {{population_colour, "population"},
                            {births_colour, "births per day"},
                            {deaths_colour, "deaths per day"}});
    draw_legend(cr, lower, {{energy_colour, "mean energy"}});
    cairo_restore(cr);
}

bool chart_encode(const std::vector<stats_row>& rows, const std::string& title, std::vector<std::uint8_t>& out,
                  std::string& error) {
    return chart_png(
        chart_width, chart_height, [&](cairo_t* cr) { chart_draw(cr, chart_width, chart_height, rows, title); }, out,
        error);
}

#else

bool chart_available() { return false; }

// Keeps the same signature as the cairo variant, so callers need no condition of their own; the
// output bytes are left as they were.
bool chart_encode(const std::vector<stats_row>&, const std::string&, std::vector<std::uint8_t>&, std::string& error) {
    error = "this build draws no charts (it was built without cairo)";
    return false;
}

#endif
