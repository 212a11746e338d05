// The progress bar over an experiment's runs on a terminal: runs ended of
// those to do, failures, and the time left, estimated from the cycles of the
// runs ended so far against the time taken. Redrawn in place on stderr.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

struct sweep_progress {
    bool shown = false;  // drawing at all (stderr is a terminal)
    bool drawn = false;  // the bar's line is on the screen
    std::size_t runs = 0, ended = 0, failed = 0;
    std::uint64_t cycles = 0, cycles_ended = 0;
    std::chrono::steady_clock::time_point started;
};

void progress_begin(sweep_progress& bar, std::size_t runs, std::uint64_t cycles, bool shown);
void progress_run_ended(sweep_progress& bar, std::uint64_t cycles, bool failed);
void progress_draw(sweep_progress& bar);
// Clears the bar's line so that a message can be printed.
void progress_clear(sweep_progress& bar);
void progress_end(sweep_progress& bar);

// Seconds as "1:05" or "2:03:04".
[[nodiscard]] std::string progress_time_text(double seconds);
