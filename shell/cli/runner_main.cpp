// The runner's whole program.
#include "shell/cli/runner_main.h"

#include <cstdio>
#include <exception>
#include <new>

#include "shell/cli/report.h"
#include "shell/cli/runner.h"
#include "shell/cli/runner_options.h"
#ifdef _WIN32
#include "shell/cli/windows_console.h"
#endif

// Every exception ends here: the set-up of the console and of the options
// allocates, the parse runs the option checks, and the run lets through
// what is no std::exception.
int runner_main(int argc, char** argv) noexcept {
    try {
#ifdef _WIN32
        windows_console_start(argc, argv);
#endif
        runner_options options;
        if (const int status = runner_options_parse(argc, argv, options); status != options_parsed) return status;
        return runner_run(options);
    } catch (const std::bad_alloc&) {
        std::fputs("tarvolen-cli: not enough memory to go on\n", stderr);
        return exit_no_memory;
    } catch (const std::exception& e) {
        report_fault(e.what());
    } catch (...) {
        report_fault("an exception of no known kind");
    }
    return exit_fault;
}
