// The experiment's folder: its plan (what experiment the results belong to),
// one folder per run with the run's outputs, log and status, and the
// manifest of every run. A run's status file is written by whoever runs it
// (this machine or a Slurm task on any node), so the runs' states need no
// shared lock; the manifest is made from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/sweep/experiment.h"

enum class run_status { to_do, running, done, failed, stopped };

// The status's word in the manifest and the status file.
[[nodiscard]] const char* run_status_word(run_status status);

struct run_state {
    run_status status = run_status::to_do;
    std::uint64_t cycles_done = 0;  // the last statistics row's cycle
    std::uint64_t wall_ms = 0;      // wall time of the run's last attempt
    std::string reason;             // why it failed or stopped; empty when done
};

struct sweep_folder {
    std::string root;  // absolute
};

// The folder of run id: runs/ID in the experiment's folder.
[[nodiscard]] std::string run_folder_of(const sweep_folder& folder, std::uint32_t id);

// The plan file's text: the experiment's name, settings and every run, so
// two experiments with the same plan have the same results.
[[nodiscard]] std::string experiment_plan(const experiment& e);

// Takes dir for the experiment: makes it when missing and writes the plan;
// accepts it when it holds the same plan (the runs go on). Refuses a folder
// holding another experiment's plan, or files without a plan, and never
// changes anything in it then. False with the reason in error.
[[nodiscard]] bool sweep_folder_claim(const experiment& e, const std::string& dir, sweep_folder& out,
                                      std::string& error);

// Opens dir for reading the results of e: it must hold e's plan.
[[nodiscard]] bool sweep_folder_open(const experiment& e, const std::string& dir, sweep_folder& out,
                                     std::string& error);

// The state a run's status file records (to_do without one).
[[nodiscard]] run_state run_state_read(const sweep_folder& folder, std::uint32_t id);

// Records a run's state (written beside and renamed, so a reader sees the
// old or the new line). False when it cannot be written.
bool run_state_write(const sweep_folder& folder, std::uint32_t id, const run_state& state);

// The manifest of every run: its variables, status, cycles done, wall time
// and reason, as CSV, written to manifest.csv in the folder.
[[nodiscard]] std::string manifest_text(const experiment& e, const std::vector<run_state>& states);
bool manifest_write(const experiment& e, const sweep_folder& folder, const std::vector<run_state>& states);

// Writes bytes to path through a temporary file beside it and a rename: a
// reader sees the old file or the new one, never a part. Unlike the runner's
// outputs it does not wait for the disk: a status lost in a power cut only
// makes its run go again. False with the reason in error.
bool file_put(const std::string& path, const std::string& bytes, std::string& error);
