// The runner's options, declared to the CLI11 parser.
#include "shell/cli/runner_options.h"

#include <CLI/CLI.hpp>

#include <limits>

#include "core/worker_pool.h"
#include "shell/cli/decimal_option.h"

void runner_options_add(CLI::App& app, runner_options& options) {
    app.add_option("--seed", options.seed, "First start (mode 2) with this 32-bit seed; without it, a seed from the clock")
        ->type_name("N")
        ->check(decimal_up_to(std::numeric_limits<std::uint32_t>::max()));
    app.add_option("--open", options.open_path, "Read a .tvl file after the first start and rebuild the world from it")
        ->type_name("FILE");
    app.add_option("--script", options.script_path, "Load a being script")->type_name("FILE");
    app.add_option("--cycles", options.cycles, "Run N simulation cycles (default 0)")
        ->type_name("N")
        ->check(decimal_up_to(std::numeric_limits<std::uint64_t>::max()));
    app.add_option("--save", options.save_path, "Write the .tvl file at the end")->type_name("FILE");
    app.add_option("--xml", options.xml_path, "Write the XML export at the end")->type_name("FILE");
    app.add_option("--dump-raw", options.dump_dir,
                   "Write topography.bin, weather.bin and brains/NNN.bin into DIR at the end")
        ->type_name("DIR");
    app.add_option("--trace", options.trace_path, "Write one line 'cycle beings digest' after every cycle")
        ->type_name("FILE");
    app.add_option("--threads", options.threads,
                   "Threads sharing each cycle's work (default 0: one per core); the world is the same on any number")
        ->type_name("N")
        ->check(decimal_up_to(pool_max_threads));
    app.add_option("--stats", options.stats_path,
                   "Write a statistics row (population, births and deaths, activity, energy, age, speed, "
                   "genetic words) as CSV at the start, every N cycles and at the end")
        ->type_name("FILE.csv");
    app.add_option("--every", options.every, "Cycles between two statistics rows (default 60)")
        ->type_name("N")
        ->check(signed_decimal(1, std::numeric_limits<std::int64_t>::max()));
    app.add_option("--plot", options.plot_path,
                   "Draw the statistics (population, births and deaths per day, mean energy) against the "
                   "days as a PNG chart")
        ->type_name("FILE.png");
    app.add_flag("--quiet", options.quiet, "No summary line at the end of the run");
    frame_options_add(app, options.frames);
    checkpoint_options_add(app, options.checkpoint);
    app.set_version_flag("--version", std::string("tarvolen-cli ") + TARVOLEN_VERSION);
    app.footer(
        "Exit status: 0 done; 1 an input refused (a file that cannot be read or is refused, a script that does "
        "not compile); 2 an output could not be written; 3 not enough memory for the world; 4 the script failed "
        "during the run (the beings went on with their built-in behaviour and every output was written); 129, "
        "130, 143 stopped by SIGHUP, SIGINT, SIGTERM (every output written as the world then stood). A wrong "
        "option gives the parser's status.");
}
