// The headless run: its steps in order (start, open, script, cycles,
// outputs), the state they share, and the exit statuses.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/cli/progress_bar.h"
#include "shell/cli/run_checkpoint.h"
#include "shell/cli/runner_options.h"
#include "shell/cli/staged_file.h"
#include "stats/world_stats.h"

inline constexpr int exit_success = 0;
inline constexpr int exit_refused_input = 1;  // unreadable or refused file, a script that does not compile
inline constexpr int exit_output_failed = 2;  // an output could not be written
inline constexpr int exit_no_memory = 3;      // no arena could be made
inline constexpr int exit_script_failed = 4;  // the script failed during the run; the run went on
inline constexpr int exit_usage = 64;         // a wrong option or value (sysexits' EX_USAGE); nothing ran
inline constexpr int exit_fault = 70;         // an exception no step expected (EX_SOFTWARE): a bug
// An interrupted run ends with interrupt_status of its signal (shell/cli/interrupt.h).

// The status of outputs written one after the other, each whatever the
// others did: the first that is not exit_success.
template <std::size_t n>
[[nodiscard]] int first_failure(const int (&statuses)[n]) {
    for (const int status : statuses)
        if (status != exit_success) return status;
    return exit_success;
}

// What the steps hand on to each other.
struct runner_state {
    std::uint32_t seed = 0;      // the first start's seed
    bool script_loaded = false;  // a script was loaded and has not failed
    std::string open_name;       // the run's --open and --script, as given (a resumed run's from its checkpoint)
    std::string script_name;
    bool select_given = false;   // --select was applied at the start of the run
    std::int32_t select = 0;
    checkpoint_run checkpoint;   // --checkpoint and --resume (shell/cli/run_checkpoint.h)

    // The records kept as the world runs (shell/cli/run_record.h).
    staged_file trace;                 // open while a trace is being written
    staged_file stats;                 // open while statistics are being written
    stats_counter counter;             // births and deaths since the last row
    std::vector<stats_row> rows;       // every row of the run, for the chart
    std::uint64_t last_row = 0;        // cycles run at the last row taken
    int errors_shown = 0;              // lines of the error list already printed
    bool overflow_shown = false;       // its overflow line printed

    // What the summary tells.
    bool ran = false;                  // the cycles or frames step began
    std::uint64_t cycles_run = 0;      // cycles the world advanced
    std::uint64_t frames_run = 0;      // interface frames drawn
    std::uint64_t births_before = 0;   // the group's totals when the run began
    std::uint64_t deaths_before = 0;
    std::chrono::steady_clock::time_point started;
    progress_bar bar;                  // on a terminal, below the run's messages
    double seconds = 0;                // the cycles' or frames' time
    std::uint64_t script_failed_in = 0;  // the cycle (or frame) the script failed in, 0 for none
    int stopped_by = 0;                // the interrupt's signal, 0 for none
    bool extinct = false;              // --stop-when-extinct ended the cycles
};

// Runs every step in order and stops at the first that fails before the
// outputs; a script that fails during the run and an interrupt do not stop it
// before them. Every output step runs, whatever another wrote. Returns the
// exit status. Leaves no arena and no loaded script behind.
int runner_run(const runner_options& options);

// The steps. Each returns exit_success or the status to exit with, having
// reported its failure on stderr. The output steps (records, outputs,
// pictures, plot) write each of their outputs whatever another did.
int runner_check_paths(const runner_options& options, runner_state& state);  // no output destroys a file of the run
int runner_resume_read(const runner_options& options, runner_state& state);  // --resume: read and checked
int runner_start(const runner_options& options, runner_state& state);        // mode 2
int runner_resume_world(const runner_options& options, runner_state& state); // --resume: its world and script
int runner_open(const runner_options& options, runner_state& state);         // --open, mode 0
int runner_load_script(const runner_options& options, runner_state& state);  // --script
int runner_select(const runner_options& options, runner_state& state);       // --select
int runner_cycles(const runner_options& options, runner_state& state);       // --cycles, --trace, --stats
int runner_frames(const runner_options& options, runner_state& state);       // --frames, --paused, --weather
int runner_checkpoint_stop(const runner_options& options, runner_state& state);  // --checkpoint of an interrupted run
int runner_records(const runner_options& options, runner_state& state);      // the trace and the statistics
int runner_outputs(const runner_options& options, runner_state& state);      // --save, --xml, --dump-raw
int runner_pictures(const runner_options& options, runner_state& state);     // --map-png, --terrain-png
int runner_plot(const runner_options& options, runner_state& state);         // --plot

// The summary line on stderr: seed, cycles, clock, apes, births, deaths,
// time, cycles per second, threads.
void runner_summary(const runner_options& options, const runner_state& state);
