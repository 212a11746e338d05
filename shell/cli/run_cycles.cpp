// The runner's cycles: one simulation cycle after another, in runs up to the
// next of the run's records (shell/cli/run_record.h), each run followed by
// them and the progress bar, until the last cycle or an interrupt.
#include "core/sim_group.h"
#include "shell/cli/interrupt.h"
#include "shell/cli/progress_bar.h"
#include "shell/cli/run_record.h"
#include "shell/cli/runner.h"
#include "sim/sim_cycle.h"

namespace {

// Cycles run in one go between two looks at the interrupt and the progress
// bar: about a tenth of a second of a full world on one thread.
constexpr std::uint64_t cycles_per_look = 64;

// Cycles that can run in one go from cycle `next` on: up to the next
// statistics row, one at a time while a trace wants every cycle, a script
// may fail in any one (which the records tell with its cycle) or the run
// ends in the cycle the last ape dies in.
std::uint64_t cycles_in_one_go(const runner_options& options, const runner_state& state, std::uint64_t next) {
    if (state.trace.stream || state.script_loaded || options.stop_when_extinct) return 1;
    std::uint64_t run = options.cycles - next + 1;
    if (run > cycles_per_look) run = cycles_per_look;
    if (!options.stats_path.empty() || !options.plot_path.empty()) {
        const std::uint64_t since_row = state.cycles_run - state.last_row;
        const std::uint64_t to_row = since_row < options.every ? options.every - since_row : 1;
        if (run > to_row) run = to_row;
    }
    return run;
}

}  // namespace

int runner_cycles(const runner_options& options, runner_state& state) {
    if (options.frames.frames != 0) return exit_success;
    if (int status = record_open(options, state); status != exit_success) return status;
    sim_group& group = sim_group_get();
    progress_start(state.bar, options.cycles, "cycles");
    state.bar.first = state.cycles_run;
    int status = exit_success;
    // A resumed run goes on from its checkpoint's cycle.
    for (std::uint64_t cycle = state.cycles_run + 1; cycle <= options.cycles;) {
        if (options.stop_when_extinct && group.number_beings == 0) {
            state.extinct = true;
            break;
        }
        if ((state.stopped_by = interrupt_signal()) != 0) break;
        // The runner's clock: one sixtieth of a second per cycle, as a
        // display at 60 frames a second would store it, so runs repeat
        // exactly. A run of cycles moves it on by one per cycle itself.
        const std::uint64_t run = checkpoint_room(options, state, cycles_in_one_go(options, state, cycle));
        group.clock_ticks = static_cast<std::uint32_t>(cycle);
        cycle += sim_cycles(group, static_cast<std::uint32_t>(run));
        state.cycles_run = cycle - 1;
        status = record_step(options, state, state.cycles_run, false);
        if (status == exit_success) status = checkpoint_when_due(options, state);
        if (status != exit_success) break;
        progress_update(state.bar, state.cycles_run);
    }
    progress_finish(state.bar, state.cycles_run);
    record_end(state, state.cycles_run, false, status);
    return status;
}
