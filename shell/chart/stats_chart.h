// The chart of a run's statistics: the population, the births and deaths per
// day and the mean energy against the day, drawn with cairo in two panels
// with labelled axes and legends, encoded as a PNG file or drawn on any
// cairo surface (the desktop program's population window).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/world_stats.h"

#if TARVOLEN_HAVE_CAIRO
#include <cairo.h>
#endif

inline constexpr int chart_width = 960;
inline constexpr int chart_height = 640;

// The position of a row on the chart's time axis: its day and the share of
// the day its minute is.
[[nodiscard]] inline double chart_day(const stats_row& row) { return row.day + row.minute / 1440.0; }

// Births and deaths per day over spans of at least a day of cycles: the rows
// are taken together, from the second on, until their cycles span 1440 (or
// the rows end), and each span's counts are scaled to a day.
struct chart_rate_span {
    double from_day, to_day;  // the span on the time axis
    double births, deaths;    // per day
};
[[nodiscard]] std::vector<chart_rate_span> chart_rates(const std::vector<stats_row>& rows);

// Axis marks: a step of 1, 2 or 5 times a power of ten giving at most about
// `marks` marks from 0 (or low) to high, and the first and last multiple of
// the step that cover [low, high].
struct chart_scale {
    double low, high, step;
};
[[nodiscard]] chart_scale chart_scale_for(double low, double high, int marks);

// True when this build can draw charts (it was built with cairo).
[[nodiscard]] bool chart_available();

#if TARVOLEN_HAVE_CAIRO
// Draws rows (at least one) on cr over the area from (0, 0) of the given
// size, white behind; the title goes above the panels. The panels share the
// height as they do at chart_width x chart_height; below about 320 x 240
// the labels crowd.
void chart_draw(cairo_t* cr, double width, double height, const std::vector<stats_row>& rows,
                const std::string& title);
#endif

// Draws rows (at least one) into a PNG file's bytes, chart_width x
// chart_height; the title goes above the panels. False with a reason in error.
bool chart_encode(const std::vector<stats_row>& rows, const std::string& title, std::vector<std::uint8_t>& out,
                  std::string& error);
