// The headless run: the steps in their order, and the clean-up after them.
#include "shell/cli/runner.h"

#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "script/script_host.h"

namespace {

using runner_step = int (*)(const runner_options&, runner_state&);

// In this order: no file is touched before the paths are known to be safe, a
// world must exist before a file is read into it, a script
// applies from the first cycle, outputs describe the world after the run.
constexpr runner_step runner_steps[] = {
    runner_check_paths,
    runner_start,  runner_open,    runner_load_script, runner_select,
    runner_cycles, runner_frames, runner_outputs,     runner_pictures,
};

}  // namespace

int runner_run(const runner_options& options) {
    runner_state state;
    sim_threads_set(options.threads);  // before the first start makes the pool
    int status = exit_success;
    for (runner_step step : runner_steps) {
        status = step(options, state);
        if (status != exit_success) break;
    }
    staged_abandon(state.trace);  // a trace not committed by a finished run is dropped
    script_destroy(loaded_script);
    loaded_script = nullptr;
    arena_release();
    return status;
}
