// The chart of a run's statistics, drawn with cairo.
#include "shell/chart/stats_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if TARVOLEN_HAVE_CAIRO
#include <fontconfig/fontconfig.h>
#endif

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

struct colour {
    double r, g, b;
};
constexpr colour ink{0.15, 0.15, 0.15};
constexpr colour grid{0.88, 0.88, 0.88};
constexpr colour population_colour{0.12, 0.35, 0.75};
constexpr colour births_colour{0.15, 0.60, 0.25};
constexpr colour deaths_colour{0.80, 0.20, 0.15};
constexpr colour energy_colour{0.85, 0.50, 0.05};

void use(cairo_t* cr, colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// A number as an axis mark: whole numbers without decimals.
std::string mark_text(double value, double step) {
    char text[32];
    // Below 1 the step decides the decimals: a step of 0.5 gives one and a step of 0.02 gives two,
    // enough to tell neighbouring marks apart.
    if (step >= 1)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(std::ceil(-std::log10(step))), value);
    return text;
}

// The align values say which part of the text lies left of and above the point: 0 starts there,
// 0.5 centres on it and 1 ends there. The bearings are taken off because the inked box does not
// begin exactly at cairo's text origin. The font size must be set beforehand, since it decides the
// extents.
void text_at(cairo_t* cr, const std::string& text, double x, double y, double align_x, double align_y) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, x - e.width * align_x - e.x_bearing, y - e.height * align_y - e.y_bearing);
    cairo_show_text(cr, text.c_str());
}

// One panel: a frame at (left, top) of the given size with its two scales.
struct panel {
    double left, top, width, height;
    chart_scale x, y;

    double px(double v) const { return left + (v - x.low) / (x.high - x.low) * width; }
    // Cairo's y grows downwards, so the low end of the scale maps to the bottom edge and the high
    // end to the top.
    double py(double v) const { return top + height - (v - y.low) / (y.high - y.low) * height; }
};

void draw_axes(cairo_t* cr, const panel& p, const char* x_label, const char* y_label) {
    cairo_set_font_size(cr, 12);
    cairo_set_line_width(cr, 1);
    // Adding the step again and again can drift slightly past the top; the extra half step keeps
    // the last mark from being lost.
    for (double v = p.y.low; v <= p.y.high + p.y.step / 2; v += p.y.step) {
        use(cr, grid);
        // The half pixel centres a line of width 1 on a pixel row, which keeps it sharp when one
        // unit is one pixel.
        cairo_move_to(cr, p.left, std::round(p.py(v)) + 0.5);
        cairo_line_to(cr, p.left + p.width, std::round(p.py(v)) + 0.5);
        cairo_stroke(cr);
        use(cr, ink);
        text_at(cr, mark_text(v, p.y.step), p.left - 6, p.py(v), 1, 0.5);
    }
    for (double v = p.x.low; v <= p.x.high + p.x.step / 2; v += p.x.step) {
        use(cr, grid);
        cairo_move_to(cr, std::round(p.px(v)) + 0.5, p.top);
        cairo_line_to(cr, std::round(p.px(v)) + 0.5, p.top + p.height);
        cairo_stroke(cr);
        use(cr, ink);
        text_at(cr, mark_text(v, p.x.step), p.px(v), p.top + p.height + 6, 0.5, 0);
    }
    use(cr, ink);
    cairo_rectangle(cr, p.left + 0.5, p.top + 0.5, p.width - 1, p.height - 1);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 13);
    text_at(cr, x_label, p.left + p.width / 2, p.top + p.height + 24, 0.5, 0);
    cairo_save(cr);
    // Moving the origin to the label's centre before turning lets the text be centred at (0, 0)
    // and read upwards. The save and restore keep the turn from affecting later drawing.
    cairo_translate(cr, p.left - 52, p.top + p.height / 2);
    cairo_rotate(cr, -M_PI / 2);
    text_at(cr, y_label, 0, 0, 0.5, 0.5);
    cairo_restore(cr);
}

struct legend_entry {
    colour c;
    const char* label;
};

// The legend in a row above the panel's right end, clear of the curves.
void draw_legend(cairo_t* cr, const panel& p, const std::vector<legend_entry>& entries) {
    cairo_set_font_size(cr, 12);
    double x = p.left + p.width;
    const double y = p.top - 11;
    // The row is built from the right end leftwards, so going through the entries backwards leaves
    // them in their given order when read from left to right.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, e->label, &extents);
        x -= extents.x_advance;
        use(cr, ink);
        text_at(cr, e->label, x, y, 0, 0.5);
        use(cr, e->c);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, x - 28, y);
        cairo_line_to(cr, x - 6, y);
        cairo_stroke(cr);
        // 28 covers the line sample and its space before the label, 18 the space to the next
        // entry.
        x -= 28 + 18;
    }
}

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

// Draws each span as a level line at its rate. The line to the next span's start is a vertical
// jump, because that start is the day the previous span ended. The member pointer selects births
// or deaths.
void draw_steps(cairo_t* cr, const panel& p, const std::vector<chart_rate_span>& spans, colour c,
                double chart_rate_span::*value) {
    use(cr, c);
    cairo_set_line_width(cr, 2);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const double y = p.py(spans[i].*value);
        if (i == 0)
            cairo_move_to(cr, p.px(spans[i].from_day), y);
        else
            cairo_line_to(cr, p.px(spans[i].from_day), y);
        cairo_line_to(cr, p.px(spans[i].to_day), y);
    }
    cairo_stroke(cr);
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    // An exception must not pass through cairo's C code, so it becomes a status that the PNG
    // writer hands back to chart_encode.
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// A scale from 0 whose top lies above the greatest value, so no curve runs
// along the frame.
chart_scale scale_above(double most, int marks) {
    chart_scale scale = chart_scale_for(0, most, marks);
    // A most of 40 with 8 marks gives a scale ending exactly at 40; one more step of 5 raises it
    // to 45.
    if (scale.high <= most) scale.high += scale.step;
    return scale;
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
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, chart_width, chart_height);
    cairo_t* cr = cairo_create(surface);
    chart_draw(cr, chart_width, chart_height, rows, title);
    // Cairo keeps the first error in the context and ignores later drawing, so one check covers
    // the whole chart. It must be read before the context is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    out.clear();
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface, append_bytes, &out);
    // Surface and context must both be gone before the reset below, which cairo permits only when
    // none of its objects are still in use.
    cairo_surface_destroy(surface);
    // The font caches and fontconfig's set-up go too: a chart is drawn once,
    // at the end of a run, and nothing is left for a leak checker to find.
    // (So a program that goes on drawing text, as the desktop program does,
    // draws with chart_draw and never calls this.)
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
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
