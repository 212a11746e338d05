// The headless run: its steps in order (start, open, script, cycles,
// outputs), the state they share, and the exit statuses.
#pragma once

#include <cstdint>
#include <string>

#include "shell/cli/runner_options.h"
#include "shell/cli/staged_file.h"

inline constexpr int exit_success = 0;
inline constexpr int exit_refused_input = 1;  // unreadable or refused file, failing script
inline constexpr int exit_output_failed = 2;  // an output could not be written
inline constexpr int exit_no_memory = 3;      // no arena could be made

// What the steps hand on to each other.
struct runner_state {
    std::uint32_t seed = 0;      // the first start's seed
    bool script_loaded = false;  // a script was loaded and must stay loaded
    staged_file trace;           // open while a trace is being written
};

// Runs every step in order and stops at the first that fails. Returns the
// exit status. Leaves no arena and no loaded script behind.
int runner_run(const runner_options& options);

// The steps. Each returns exit_success or the status to exit with, having
// reported its failure on stderr.
int runner_check_paths(const runner_options& options, runner_state& state);  // no output destroys a file of the run
int runner_start(const runner_options& options, runner_state& state);        // mode 2
int runner_open(const runner_options& options, runner_state& state);         // --open, mode 0
int runner_load_script(const runner_options& options, runner_state& state);  // --script
int runner_cycles(const runner_options& options, runner_state& state);       // --cycles, --trace
int runner_outputs(const runner_options& options, runner_state& state);      // --save, --xml, --dump-raw
int runner_select(const runner_options& options, runner_state& state);       // --select
int runner_frames(const runner_options& options, runner_state& state);       // --frames, --paused, --weather
int runner_pictures(const runner_options& options, runner_state& state);     // --map-png, --terrain-png
