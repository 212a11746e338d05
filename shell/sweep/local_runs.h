// Runs of an experiment on this machine: up to `jobs` runners at once, each
// a child process on one thread in a session of its own, started without a
// shell from an argument list. Each run's status file is written as it
// starts and ends, and the manifest as runs end. SIGINT, SIGTERM and SIGHUP
// stop the runs under way (each is sent SIGTERM and writes its checkpoint
// and outputs), no new one starts, and the experiment can go on later; a
// second signal ends them at once. A run that has a checkpoint goes on from
// it; one whose checkpoint is refused starts again from its seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/sweep/experiment.h"
#include "shell/sweep/run_folder.h"

struct local_run_options {
    std::string runner;     // the runner program, an absolute path
    unsigned jobs = 1;      // runs at once
    unsigned threads = 1;   // each runner's threads
    bool progress = false;  // a progress bar on stderr (a terminal)
    bool each = false;      // a line on stderr for every run that ends (a Slurm task's log)
    bool manifest = true;   // keep the manifest (not in a Slurm task: other tasks' runs go on elsewhere)
    bool checkpoints = false;  // the runner keeps checkpoints: runs go on from theirs
};

struct local_run_result {
    std::size_t done = 0, failed = 0, stopped = 0, skipped = 0;  // skipped: done before
    int signal = 0;  // the signal that stopped the runs, or 0
};

// Runs those of the runs at the given indices (into e.runs) that are not
// done yet, redoing stopped and failed ones.
[[nodiscard]] local_run_result local_runs(const experiment& e, const sweep_folder& folder,
                                          const std::vector<std::size_t>& indices, const local_run_options& options);

// The cores this process may run on.
[[nodiscard]] unsigned local_cores();

// The state of a run that ended with the given wait status: done when the
// runner ended with 0 and its statistics reach the run's last cycle, or
// (with stop_when_extinct, which the runner was given) end at a row without
// apes; failed or stopped otherwise, with the reason from its log.
// `signalled` says that this program stopped it.
[[nodiscard]] run_state run_state_after(const experiment_run& run, const std::string& run_folder, int wait_status,
                                        bool signalled, bool stop_when_extinct = false);
