// The commands of tarvolen-sweep, one function each, taking the parsed options.
#pragma once

#include <cstddef>
#include <string>

struct sweep_options {
    std::string program;          // argv[0]
    std::string experiment_path;  // the experiment file
    std::string dir;              // the experiment's folder; empty: ./NAME
    std::string runner;           // empty: found beside this program or on the PATH
    unsigned jobs = 0;            // 0: the cores
    unsigned threads = 1;
    unsigned cpus_per_task = 1;
    std::size_t runs_per_task = 0;
    std::size_t task = 0;
    std::string partition, time_limit;
    bool dry_run = false;
    std::string output;
    bool partial = false;
    std::string by;
};

enum sweep_exit {
    sweep_exit_done = 0,
    sweep_exit_refused = 1,
    sweep_exit_output_failed = 2,
    sweep_exit_runs_failed = 4,
    sweep_exit_not_done = 5,
};

int sweep_run(const sweep_options& o);
int sweep_slurm(const sweep_options& o);
int sweep_task(const sweep_options& o);
int sweep_status(const sweep_options& o);
int sweep_collect(const sweep_options& o);
int sweep_plot(const sweep_options& o);
