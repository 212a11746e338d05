// The chart across the runs of an experiment: for each value of a variable,
// the mean population of its runs against the days since their start, with
// the range of the runs (least to greatest) as a band behind it; below, the
// mean births (solid) and deaths (dashed) per day of those runs. Laid out
// from the parts of the run's chart and drawn with cairo, as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/chart/chart_layout.h"
#include "shell/chart/stats_chart.h"

struct sweep_curve {
    std::string label;  // the variable's value
    std::size_t runs = 0;
    std::vector<double> day;              // days since the runs' start
    std::vector<double> mean, low, high;  // population at that day
    std::vector<chart_rate_span> rates;   // mean births and deaths per day, on the same days
};

inline constexpr int sweep_chart_width = 960;
inline constexpr int sweep_chart_height = 640;

// Lays the curves (at least one) out over sweep_chart_width x
// sweep_chart_height, the title above the panels, reusing layout's room.
void sweep_chart_lay_out(chart_layout& layout, const std::vector<sweep_curve>& curves, const std::string& title,
                         const chart_measure& measure);

// Draws the curves (at least one, each with at least one point) into a PNG
// file's bytes; the title goes above the panels. False with a reason in error.
bool sweep_chart_encode(const std::vector<sweep_curve>& curves, const std::string& title,
                        std::vector<std::uint8_t>& out, std::string& error);
