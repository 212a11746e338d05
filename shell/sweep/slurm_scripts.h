// The Slurm batch scripts of an experiment: a job array whose task i makes
// a chunk of the runs (as many at once as the task has CPUs, each runner on
// one thread), requeued when its node fails, and a merge job that collects
// the table once every task has ended well (--dependency=afterok). Every
// value in the scripts' commands is quoted for the shell.
#pragma once

#include <cstddef>
#include <string>

#include "shell/sweep/experiment.h"

struct slurm_settings {
    std::string sweep;        // this program, an absolute path
    std::string runner;       // the runner, an absolute path
    std::string experiment;   // the experiment file, an absolute path
    std::string dir;          // the experiment's folder, an absolute path
    unsigned cpus_per_task = 1;
    std::size_t runs_per_task = 0;  // 0: chosen from the runs' length
    std::string partition;    // empty: the cluster's default
    std::string time_limit;   // empty: the partition's default
};

// The text in single quotes for the shell: nothing in it is expanded.
[[nodiscard]] std::string shell_quote(const std::string& text);

// The runs a task makes when none is asked for: enough that a task works for
// about half a minute (the scheduler's pass costs a second or more for each
// wave of tasks), at about 3000 cycles a second on one thread.
[[nodiscard]] std::size_t slurm_runs_per_task(const experiment& e, unsigned cpus_per_task);

// The number of array tasks for the settings.
[[nodiscard]] std::size_t slurm_tasks(const experiment& e, const slurm_settings& s);

// False with a reason when a path cannot be written in an #SBATCH line
// (which the shell does not read, so it cannot be quoted).
[[nodiscard]] bool slurm_path_plain(const std::string& path, std::string& error);

[[nodiscard]] std::string slurm_array_script(const experiment& e, const slurm_settings& s);
[[nodiscard]] std::string slurm_merge_script(const experiment& e, const slurm_settings& s);
