// The progress bar of a long run on a terminal: the steps done (cycles or
// frames), the share of the run and the steps per second, redrawn in place on
// stderr. It appears only when stderr is a terminal and the run has taken
// more than a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct progress_bar {
    std::uint64_t total = 0;                         // steps of the whole run
    const char* unit = "cycles";                     // what a step is, in the plural
    std::uint64_t first = 0;                         // steps done before it started (a resumed run's)
    bool terminal = false;                           // stderr is a terminal
    bool shown = false;                              // something has been drawn
    std::chrono::steady_clock::time_point started;   // start of the run
    std::chrono::steady_clock::time_point drawn;     // last redraw
};

// Starts the bar of a run of total steps named unit ("cycles", "frames").
void progress_start(progress_bar& bar, std::uint64_t total, const char* unit);

// The bar's text after done steps in the given seconds:
// "[####......] 20% 200/1000 frames, 150 frames/s".
[[nodiscard]] std::string progress_text(const progress_bar& bar, std::uint64_t done, double seconds);

// After step done of total: redraws at most five times a second.
void progress_update(progress_bar& bar, std::uint64_t done);

// Clears the bar's line when one is drawn, so a message can be printed on
// stderr; the next update draws the bar again below it.
void progress_clear(progress_bar& bar);

// Ends the bar's line when one was drawn.
void progress_finish(progress_bar& bar, std::uint64_t done);
