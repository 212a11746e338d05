// The runner's cycles: one simulation cycle after another, each followed by
// the run's records (shell/cli/run_record.h) and the progress bar, until the
// last cycle or an interrupt.
#include "core/sim_cycle.h"
#include "core/sim_group.h"
#include "shell/cli/interrupt.h"
#include "shell/cli/progress_bar.h"
#include "shell/cli/run_record.h"
#include "shell/cli/runner.h"

int runner_cycles(const runner_options& options, runner_state& state) {
    if (options.frames.frames != 0) return exit_success;
    if (int status = record_open(options, state); status != exit_success) return status;
    sim_group& group = sim_group_get();
    progress_start(state.bar, options.cycles);
    int status = exit_success;
    for (std::uint64_t cycle = 1; cycle <= options.cycles; ++cycle) {
        if ((state.stopped_by = interrupt_signal()) != 0) break;
        // The runner's clock: one sixtieth of a second per cycle, as a
        // display at 60 frames a second would store it, so runs repeat exactly.
        group.clock_ticks = static_cast<std::uint32_t>(cycle);
        sim_cycle(group);
        state.cycles_run = cycle;
        status = record_step(options, state, cycle, false);
        if (status != exit_success) break;
        progress_update(state.bar, cycle);
    }
    progress_finish(state.bar, state.cycles_run);
    record_end(state, state.cycles_run, false, status);
    return status;
}
