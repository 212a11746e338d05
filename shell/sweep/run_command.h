// The runner's command line for one run of an experiment: the runner on one
// thread, the run's variables, and its outputs in the run's own folder. The
// variables alone decide the statistics, so the table's parameter columns
// are the command: `tarvolen-cli --threads 1 --seed S [--open W] [--script X]
// --cycles C --every E --stats FILE` (and `--stop-when-extinct` when the
// experiment says so), started in the experiment's folder.
#pragma once

#include <string>
#include <vector>

#include "shell/sweep/experiment.h"

// The files of a run in its folder.
inline constexpr const char* run_stats_file = "stats.csv";
inline constexpr const char* run_log_file = "log.txt";
inline constexpr const char* run_status_file = "status";
inline constexpr const char* run_checkpoint_file = "checkpoint";

// How a run uses its checkpoint: none; write one (--checkpoint, every the
// experiment's checkpoint_every); or go on from the one there (--resume in
// place of --seed, --open and --script, which the checkpoint holds, and
// write it on). --cycles counts from the run's start either way.
enum class run_checkpoint { none, write, resume };

// The argument list (argv without the program) that makes run, its outputs
// in run_folder (an absolute path).
[[nodiscard]] std::vector<std::string> run_arguments(const experiment& e, const experiment_run& run,
                                                     const std::string& run_folder, unsigned threads = 1,
                                                     run_checkpoint checkpoint = run_checkpoint::none);
