// tarvolen-sweep: an experiment of many runs of the headless runner, on this
// machine or on a Slurm cluster, gathered into one table and one chart.
#include <CLI/CLI.hpp>

#include "shell/cli/help_format.h"
#include "shell/sweep/sweep_commands.h"

namespace {

constexpr help_status exit_statuses[] = {
    {"0", "done: every run made (run, task), the scripts submitted (slurm), the table or the chart written "
          "(collect, plot)"},
    {"1", "refused: the experiment file, its folder (another experiment's, say) or the runner; nothing was "
          "changed"},
    {"2", "an output could not be written"},
    {"4", "some runs failed (run): each is in the manifest with its reason, and the others were made"},
    {"5", "runs not done (collect, plot): they are named, and nothing is written without --partial"},
    {"64", "a wrong option or value: nothing was run"},
    {"129, 130, 143", "stopped by SIGHUP, SIGINT (Ctrl-C), SIGTERM (run, task): the runs under way kept their "
                      "checkpoints and outputs, and the same command goes on with the experiment"},
};

// The options every command that reads the experiment takes.
void experiment_options(CLI::App* sub, sweep_options& o) {
    sub->add_option("EXPERIMENT", o.experiment_path, "The experiment file (TOML)")->required();
    sub->add_option("--dir", o.dir, "The experiment's folder (default: the experiment's name, in the current folder)")
        ->type_name("DIR");
}

void runner_option(CLI::App* sub, sweep_options& o) {
    sub->add_option("--runner", o.runner, "The runner (default: tarvolen-cli beside this program, or on the PATH)")
        ->type_name("PROGRAM");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs an experiment (many runs of tarvolen-cli, every combination of the variables of an "
                 "experiment file) on this machine or on a Slurm cluster, and gathers one table and one chart. "
                 "'tarvolen-sweep COMMAND --help' tells a command's options.",
                 "tarvolen-sweep"};
    help_format_use(app);
    app.set_help_flag("-h,--help", "Print this help and end");
    app.set_version_flag("--version", std::string("tarvolen-sweep ") + TARVOLEN_VERSION, "Print the version and end");
    app.require_subcommand(1);
    app.footer(help_status_footer(exit_statuses));
    sweep_options o;

    CLI::App* run = app.add_subcommand("run", "Make the experiment's runs on this machine; finished runs are kept, "
                                              "stopped ones go on from their checkpoints, failed ones are made again");
    experiment_options(run, o);
    runner_option(run, o);
    run->add_option("--jobs", o.jobs, "Runs at once, 1 to 4096 (default: one per core), each on one thread")
        ->type_name("N")
        ->check(CLI::Range(1, 4096));

    CLI::App* slurm = app.add_subcommand("slurm", "Write the experiment's Slurm batch scripts (a job array and a "
                                                  "merge job) and submit them with sbatch");
    experiment_options(slurm, o);
    runner_option(slurm, o);
    slurm->add_option("--cpus-per-task", o.cpus_per_task, "CPUs of each array task, 1 to 4096 (default 1)")
        ->type_name("N")
        ->check(CLI::Range(1, 4096));
    slurm->add_option("--runs-per-task", o.runs_per_task,
                      "Runs of each array task, 1 or more (default: about half a minute of work)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000000));
    slurm->add_option("--partition", o.partition, "The partition (default: the cluster's)")->type_name("NAME");
    slurm->add_option("--time", o.time_limit, "Each task's time limit, as sbatch takes it")->type_name("TIME");
    slurm->add_flag("--dry-run", o.dry_run, "Print the scripts and the sbatch commands, submit nothing");

    CLI::App* task = app.add_subcommand("task", "One array task of the Slurm scripts: its chunk of the runs");
    experiment_options(task, o);
    runner_option(task, o);
    task->add_option("--task", o.task, "The array task's number, from 0")
        ->type_name("N")
        ->required()
        ->check(CLI::Range(0, 1000000));
    task->add_option("--runs-per-task", o.runs_per_task, "Runs of each task")
        ->type_name("N")
        ->required()
        ->check(CLI::Range(1, 1000000));
    task->add_option("--jobs", o.jobs, "Runs at once (default 1)")->type_name("N")->check(CLI::Range(1, 4096));
    task->add_option("--threads", o.threads, "Each runner's threads, 1 to 64 (default 1)")
        ->type_name("N")
        ->check(CLI::Range(1, 64));

    CLI::App* status = app.add_subcommand("status", "Say how far the experiment is, and write its manifest again "
                                                    "from the runs' status files");
    experiment_options(status, o);

    CLI::App* collect = app.add_subcommand("collect", "Write the table of every run's statistics (CSV)");
    experiment_options(collect, o);
    collect->add_option("--output", o.output, "The table (default: DIR/table.csv; - for standard output)")
        ->type_name("FILE.csv");
    collect->add_flag("--partial", o.partial, "Leave out the runs not done (named on standard error) instead of "
                                              "refusing");

    CLI::App* plot = app.add_subcommand("plot", "Draw the chart across the runs (PNG)");
    experiment_options(plot, o);
    plot->add_option("--by", o.by,
                     "The variable whose values get a curve each: seed, world, script or cycles (default: the "
                     "first of world, script, cycles that takes several values)")
        ->type_name("VARIABLE")
        ->check(CLI::IsMember({"seed", "world", "script", "cycles"}));
    plot->add_option("--output", o.output, "The chart (default: DIR/chart.png)")->type_name("FILE.png");
    plot->add_flag("--partial", o.partial, "Leave out the runs not done instead of refusing");

    if (const int status = help_parse(app, argc, argv, "commands"); status != help_parsed) return status;
    o.program = argv[0];
    if (*run) return sweep_run(o);
    if (*slurm) return sweep_slurm(o);
    if (*task) return sweep_task(o);
    if (*status) return sweep_status(o);
    if (*collect) return sweep_collect(o);
    return sweep_plot(o);
}
