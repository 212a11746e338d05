// The chart across an experiment's runs: the runs grouped by the values of
// one variable, each group's population (mean and range) and births and
// deaths per day, drawn by the chart code (shell/chart/sweep_chart.h).
#pragma once

#include <string>
#include <vector>

#include "shell/chart/sweep_chart.h"
#include "shell/sweep/collect_table.h"
#include "shell/sweep/experiment.h"

// The variable the chart groups by when none is asked for: the first of
// world, script and cycles that takes several values; none (one group of
// every run) when only the seed does.
[[nodiscard]] std::string sweep_plot_default_by(const experiment& e);

// The curves of the gathered runs grouped by the variable `by` (empty: one
// curve of all runs).
[[nodiscard]] std::vector<sweep_curve> sweep_plot_curves(const experiment& e, const collected& c,
                                                          const std::string& by);

// Draws the chart of the gathered runs into the PNG file at path; by empty:
// the default. False with a reason in error.
bool sweep_plot_write(const experiment& e, const collected& c, const std::string& by, const std::string& path,
                      std::string& error);
