// tarvolen-sweep: an experiment of many runs of the headless runner, on this
// machine or on a Slurm cluster, gathered into one table and one chart.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "shell/sweep/sweep_commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Runs an experiment (many runs of tarvolen-cli, every combination of the variables of an "
                 "experiment file) on this machine or on a Slurm cluster, and gathers one table and one chart.",
                 "tarvolen-sweep"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("tarvolen-sweep ") + TARVOLEN_VERSION);
    sweep_options o;

    auto common = [&](CLI::App* sub) {
        sub->add_option("EXPERIMENT", o.experiment_path, "The experiment file (TOML)")->required();
        sub->add_option("--dir", o.dir, "The experiment's folder (default: the experiment's name, here)")
            ->type_name("DIR");
    };
    auto runner = [&](CLI::App* sub) {
        sub->add_option("--runner", o.runner,
                        "The runner (default: tarvolen-cli beside this program, or on the PATH)")
            ->type_name("PROGRAM");
    };
    CLI::App* run = app.add_subcommand("run", "Make the experiment's runs on this machine; finished runs are kept, "
                                              "stopped and failed ones made again");
    common(run);
    runner(run);
    run->add_option("--jobs", o.jobs, "Runs at once (default: the cores), each on one thread")
        ->type_name("N")
        ->check(CLI::Range(1, 4096));

    CLI::App* slurm = app.add_subcommand("slurm", "Write the experiment's Slurm batch scripts and submit them");
    common(slurm);
    runner(slurm);
    slurm->add_option("--cpus-per-task", o.cpus_per_task, "CPUs of each array task (default 1)")
        ->type_name("N")
        ->check(CLI::Range(1, 4096));
    slurm->add_option("--runs-per-task", o.runs_per_task,
                      "Runs of each array task (default: about half a minute of work)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000000));
    slurm->add_option("--partition", o.partition, "The partition (default: the cluster's)")->type_name("NAME");
    slurm->add_option("--time", o.time_limit, "Each task's time limit, as sbatch takes it")->type_name("TIME");
    slurm->add_flag("--dry-run", o.dry_run, "Print the scripts and the sbatch commands, submit nothing");

    CLI::App* task = app.add_subcommand("task", "One array task of the Slurm scripts: its chunk of the runs");
    common(task);
    runner(task);
    task->add_option("--task", o.task, "The array task's number")->required()->check(CLI::Range(0, 1000000));
    task->add_option("--runs-per-task", o.runs_per_task, "Runs of each task")->required()->check(CLI::Range(1, 1000000));
    task->add_option("--jobs", o.jobs, "Runs at once")->check(CLI::Range(1, 4096));
    task->add_option("--threads", o.threads, "Each runner's threads (default 1)")->check(CLI::Range(1, 64));

    CLI::App* status = app.add_subcommand("status", "Say how far the experiment is, and refresh its manifest");
    common(status);

    CLI::App* collect = app.add_subcommand("collect", "Write the table of every run's statistics (CSV)");
    common(collect);
    collect->add_option("--output", o.output, "The table (default: DIR/table.csv; - for standard output)")
        ->type_name("FILE.csv");
    collect->add_flag("--partial", o.partial, "Leave out the runs not done (listed on stderr) instead of refusing");

    CLI::App* plot = app.add_subcommand("plot", "Draw the chart across the runs (PNG)");
    common(plot);
    plot->add_option("--by", o.by,
                     "The variable whose values get a curve each (default: the first of world, script, cycles "
                     "that takes several values)")
        ->check(CLI::IsMember({"seed", "world", "script", "cycles"}));
    plot->add_option("--output", o.output, "The chart (default: DIR/chart.png)")->type_name("FILE.png");
    plot->add_flag("--partial", o.partial, "Leave out the runs not done instead of refusing");

    app.footer("Exit status: 0 done; 1 the experiment or its folder refused; 2 an output could not be written; "
               "4 some runs failed (each with its reason in the manifest); 5 runs not done (collect, plot); "
               "129, 130, 143 stopped by SIGHUP, SIGINT, SIGTERM (the experiment goes on when run again).");
    CLI11_PARSE(app, argc, argv);
    o.program = argv[0];
    if (*run) return sweep_run(o);
    if (*slurm) return sweep_slurm(o);
    if (*task) return sweep_task(o);
    if (*status) return sweep_status(o);
    if (*collect) return sweep_collect(o);
    return sweep_plot(o);
}
