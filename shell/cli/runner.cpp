// The headless run: the steps in their order, how their statuses make the
// exit status, and the clean-up after them.
#include "shell/cli/runner.h"

#include <cstdio>
#include <exception>
#include <new>

#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "script/script_host.h"
#include "shell/cli/interrupt.h"
#include "shell/cli/report.h"

namespace {

using runner_step = int (*)(const runner_options&, runner_state&);

// In this order: no file is touched before the paths are known to be safe, a
// world must exist before a file is read into it, a script
// applies from the first cycle, outputs describe the world after the run.
// One of the cycles and the frames runs (--frames excludes --cycles). A
// checkpoint to resume is read whole before the world is made, and its world
// replaces the first start's.
constexpr runner_step run_steps[] = {
    runner_check_paths, runner_resume_read, runner_start,  runner_resume_world, runner_open,
    runner_load_script, runner_select,      runner_cycles, runner_frames,
};

// Each output is written whatever became of the others: one that cannot be
// written costs no other. An interrupted run's checkpoint comes first, as the
// run stood before the statistics' row of its end.
constexpr runner_step output_steps[] = {runner_checkpoint_stop, runner_records, runner_outputs, runner_pictures,
                                        runner_plot};

// An interrupt that came after the cycles, while the outputs were written:
// the run ends with its status all the same.
void note_late_interrupt(runner_state& state) {
    if (state.stopped_by != 0 || interrupt_signal() == 0) return;
    state.stopped_by = interrupt_signal();
    std::fprintf(stderr, "tarvolen-cli: stopped by %s while the outputs were written\n",
                 interrupt_name(state.stopped_by));
}

// A run that wrote every output still tells how it went: stopped by an
// interrupt, or with a script that failed on the way.
int ending_status(const runner_state& state) {
    if (state.stopped_by != 0) return interrupt_status(state.stopped_by);
    if (state.script_failed_in != 0) return exit_script_failed;
    return exit_success;
}

}  // namespace

int runner_run(const runner_options& options) {
    runner_state state;
    interrupt_watch();
    sim_threads_set(options.threads);  // before the first start makes the pool
    int status = exit_success;
    // The steps report the allocations they expect to fail; any other that
    // fails (a name, a message, a library's buffer) ends the run as they do,
    // with the temporary files of unfinished outputs removed below.
    try {
        for (runner_step step : run_steps) {
            status = step(options, state);
            if (status != exit_success) break;
        }
        if (status == exit_success) {
            for (runner_step step : output_steps)
                if (const int written = step(options, state); status == exit_success) status = written;
        }
    } catch (const std::bad_alloc&) {
        std::fputs("tarvolen-cli: not enough memory to go on; the outputs not yet written are not written\n", stderr);
        status = exit_no_memory;
    } catch (const std::exception& e) {
        report_fault(e.what());  // a fault of the runner, yet no temporary file stays
        status = exit_fault;
    }
    if (state.ran) note_late_interrupt(state);
    if (state.ran) runner_summary(options, state);
    staged_abandon(state.trace);  // files not committed by a finished run are dropped
    staged_abandon(state.stats);
    script_unload();
    arena_release();
    interrupt_unwatch();
    // One that came after the last look, before the handlers went.
    if (state.ran) note_late_interrupt(state);
    if (status == exit_success) status = ending_status(state);
    return status;
}
