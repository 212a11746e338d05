// The chart of a run's statistics: the population, the births and deaths per
// day and the mean energy against the day, in two panels with labelled axes
// and legends (laid out by shell/chart/chart_layout.h), encoded as a PNG
// file for the runner: drawn with cairo on Linux, with GDI on Windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/world_stats.h"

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

// True when this build can draw charts (with cairo, or on Windows).
[[nodiscard]] bool chart_available();

// Draws rows (at least one) into a PNG file's bytes, chart_width x
// chart_height; the title goes above the panels. False with a reason in error.
bool chart_encode(const std::vector<stats_row>& rows, const std::string& title, std::vector<std::uint8_t>& out,
                  std::string& error);
