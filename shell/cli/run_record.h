// The records a run keeps as the world runs, shared by bare cycles and
// interface frames: the engine's new error lines on stderr with the cycle
// they arose in, the note of a script that failed, a trace line after every
// cycle, and the statistics rows every N cycles (the row of the start, one
// every N cycles, and the row of the end).
#pragma once

#include <cstdint>

#include "shell/cli/runner.h"

// Opens the trace and statistics files beside their targets, writes the
// statistics header and the row of the start, and starts the counts and the
// clock of the run. The error list is cleared.
int record_open(const runner_options& options, runner_state& state);

// After step `step` of the run (a cycle, or a frame when frames is set) in
// which the world advanced to state.cycles_run cycles.
int record_step(const runner_options& options, runner_state& state, std::uint64_t step, bool frames);

// After the last step run: notes the run's time, and tells on stderr when
// an interrupt stopped it (unless status says it failed already).
void record_end(runner_state& state, std::uint64_t step, bool frames, int status);
