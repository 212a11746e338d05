// The runner's cycles: one simulation cycle after another, a trace line after
// each, the progress bar, and the check that a loaded script keeps running.
#include <cerrno>
#include <cstring>
#include <string>

#include "core/error_list.h"
#include "core/sim_cycle.h"
#include "core/sim_group.h"
#include "script/script_host.h"
#include "shell/cli/progress_bar.h"
#include "shell/cli/report.h"
#include "shell/cli/runner.h"
#include "shell/cli/trace_digest.h"

namespace {

// The trace is written beside its target and replaces it only after the run.
int trace_open(const runner_options& options, runner_state& state) {
    if (options.trace_path.empty()) return exit_success;
    std::string error;
    if (!staged_open(state.trace, options.trace_path, error)) {
        report(options.trace_path, "cannot write the file: " + error);
        return exit_output_failed;
    }
    return exit_success;
}

int trace_write(const runner_options& options, runner_state& state, std::uint64_t cycle, const sim_group& group) {
    if (!state.trace.stream) return exit_success;
    const std::string line = trace_line(cycle, group) + "\n";
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), state.trace.stream) != line.size()) {
        // The system's reason (a full disk, a file size limit), as every output gives it.
        report(options.trace_path, "cannot write the file: " + std::string(std::strerror(errno ? errno : EIO)));
        return exit_output_failed;
    }
    return exit_success;
}

int trace_close(const runner_options& options, runner_state& state) {
    if (!state.trace.stream) return exit_success;
    std::string error;
    if (!staged_commit(state.trace, error)) {
        report(options.trace_path, "cannot write the file: " + error);
        return exit_output_failed;
    }
    return exit_success;
}

}  // namespace

int runner_cycles(const runner_options& options, runner_state& state) {
    if (int status = trace_open(options, state); status != exit_success) return status;
    sim_group& group = sim_group_get();
    error_add(nullptr);
    progress_bar bar;
    progress_start(bar, options.cycles);
    for (std::uint64_t cycle = 1; cycle <= options.cycles; ++cycle) {
        // The runner's clock: one sixtieth of a second per cycle, as a
        // display at 60 frames a second would store it, so runs repeat exactly.
        group.clock_ticks = static_cast<std::uint32_t>(cycle);
        sim_cycle(group);
        if (state.script_loaded && !loaded_script) {
            progress_finish(bar, cycle);
            report_with_errors(options.script_path, "the script failed in cycle " + std::to_string(cycle));
            return exit_refused_input;
        }
        if (int status = trace_write(options, state, cycle, group); status != exit_success) {
            progress_finish(bar, cycle);
            return status;
        }
        progress_update(bar, cycle);
    }
    progress_finish(bar, options.cycles);
    return trace_close(options, state);
}
