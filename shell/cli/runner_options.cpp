// The runner's options, declared to the CLI11 parser, and the parse that
// turns a wrong option or value into the usage status.
#include "shell/cli/runner_options.h"

#include <CLI/CLI.hpp>

#include <limits>

#include "core/worker_pool.h"
#include "shell/cli/decimal_option.h"
#include "shell/cli/file_option.h"
#include "shell/cli/help_format.h"
#include "shell/cli/runner.h"

namespace {

// The exit statuses, the help's last lines.
constexpr help_status exit_statuses[] = {
    {"0", "the run went to its end and wrote every output"},
    {"1", "an input was refused: a file that cannot be read or is refused, a script that does not compile"},
    {"2", "an output could not be written"},
    {"3", "not enough memory"},
    {"4", "the script failed during the run: the beings went on with their built-in behaviour and every "
          "output was written"},
    {"64", "a wrong option or value: nothing was run"},
    {"70", "a fault of the runner itself (a bug to report): the run ended where it stood"},
    {"129, 130, 143", "stopped by SIGHUP, SIGINT (Ctrl-C), SIGTERM: every output was written as the world then "
                      "stood; a second signal ends the run at once with its own status, and outputs not yet "
                      "complete are not written"},
};

}  // namespace

void runner_options_add(CLI::App& app, runner_options& options) {
    help_format_use(app);
    app.set_help_flag("-h,--help", "Print this help and end");
    CLI::Option* seed = app.add_option("--seed", options.seed,
                   "Make the world of this seed, 0 to 4294967295; without it, a seed from the clock, which the "
                   "runner prints")
        ->type_name("N")
        ->check(decimal_up_to(std::numeric_limits<std::uint32_t>::max()));
    CLI::Option* open = add_file_option(app, "--open", options.open_path, "FILE",
                    "Read a .tvl world after the first start; the island, the weather and the brains are rebuilt "
                    "around it");
    CLI::Option* script = add_file_option(app, "--script", options.script_path, "FILE", "Load a being script");
    CLI::Option* cycles =
        app.add_option("--cycles", options.cycles, "Run N simulation cycles, one minute each (default 0)")
        ->type_name("N")
        ->check(decimal_up_to(std::numeric_limits<std::uint64_t>::max()));
    add_file_option(app, "--save", options.save_path, "FILE", "Write the world as a .tvl file at the end");
    add_file_option(app, "--xml", options.xml_path, "FILE", "Write the world's XML export at the end");
    add_file_option(app, "--dump-raw", options.dump_dir, "DIR",
                    "Write topography.bin, weather.bin and brains/NNN.bin into DIR at the end");
    CLI::Option* trace =
        add_file_option(app, "--trace", options.trace_path, "FILE",
                        "After every cycle write a line: the cycle, the living beings and a digest of them");
    app.add_option("--threads", options.threads,
                   "Threads sharing each cycle's work, 1 to 64, or 0 (the default) for one per core; the world is "
                   "the same on any number")
        ->type_name("N")
        ->check(decimal_up_to(pool_max_threads));
    add_file_option(app, "--stats", options.stats_path, "FILE.csv",
                    "Write statistics rows as CSV (population, births and deaths, activity, energy, age, speed, "
                    "genetic words): at the start, every --every cycles and at the end");
    app.add_option("--every", options.every, "Cycles between two statistics rows, 1 or more (default 60)")
        ->type_name("N")
        ->check(signed_decimal(1, std::numeric_limits<std::int64_t>::max()));
    add_file_option(app, "--plot", options.plot_path, "FILE.png",
                    "Draw the statistics as a PNG chart at the end: the population, the births and deaths per "
                    "day and the mean energy, against the day");
    app.add_flag("--quiet", options.quiet, "No summary line at the end of the run");
    CLI::Option* frames = frame_options_add(app, options.frames)->excludes(cycles)->excludes(trace);
    app.add_flag("--stop-when-extinct", options.stop_when_extinct,
                 "End the run after the cycle in which the last ape died (or at once when none is left), every "
                 "output written as the world then stands")
        ->excludes(frames);
    checkpoint_options_add(app, options.checkpoint, {seed, open, script, frames}, frames);
    app.set_version_flag("--version", std::string("tarvolen-cli ") + TARVOLEN_VERSION, "Print the version and end");
    app.footer(help_status_footer(exit_statuses));
}

int runner_options_parse(int argc, const char* const* argv, runner_options& options) {
    CLI::App app{"Runs a Tarvolen world without a display.", "tarvolen-cli"};
    runner_options_add(app, options);
    static_assert(options_parsed == help_parsed && exit_usage == help_usage_status);
    return help_parse(app, argc, argv, "options");
}
