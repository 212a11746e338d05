// The table of an experiment: every run's statistics rows, each line led by
// the run's id and the parameters that make it (run, seed, world, script,
// cycles, every), in the order of the runs. Made from the run folders alone,
// so it is the same bytes wherever and in whatever order the runs were made.
#pragma once

#include <string>
#include <vector>

#include "shell/sweep/experiment.h"
#include "shell/sweep/run_folder.h"

// One run's statistics as read back: the header's columns and the rows'
// fields.
struct run_rows {
    std::size_t index = 0;  // into e.runs
    std::vector<std::string> lines;  // the rows as the runner wrote them
};

struct collected {
    std::string header;          // the runner's statistics header
    std::vector<run_rows> runs;  // the runs that are done, in order
    std::vector<std::string> missing;  // "run 7 (failed: reason)" for each run not done
};

// Reads the statistics of every run that is done. Runs not done are listed
// in missing. False with a reason in error when a done run's statistics
// cannot be read or do not match the others'.
[[nodiscard]] bool table_gather(const experiment& e, const sweep_folder& folder, collected& out, std::string& error);

// The CSV table of what was gathered.
[[nodiscard]] std::string table_text(const experiment& e, const collected& c);

// The position of a column in a statistics header, or -1.
[[nodiscard]] int table_column(const std::string& header, const std::string& name);
