// tarvolen-cli: runs a Tarvolen world without a display, for experiments and
// scripting. Parses the options and hands them to the runner.
#include <CLI/CLI.hpp>

#include "shell/cli/runner.h"
#include "shell/cli/runner_options.h"
#ifdef _WIN32
#include "shell/cli/windows_console.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    windows_console_start(argc, argv);
#endif
    CLI::App app{"Runs a Tarvolen world without a display.", "tarvolen-cli"};
    runner_options options;
    runner_options_add(app, options);
    CLI11_PARSE(app, argc, argv);
    return runner_run(options);
}
