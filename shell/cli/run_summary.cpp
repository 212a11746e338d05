// The summary line at the end of a run.
#include <cinttypes>
#include <cstdio>

#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "shell/cli/runner.h"

void runner_summary(const runner_options& options, const runner_state& state) {
    if (options.quiet) return;
    const sim_group& group = sim_group_get();
    const land_state& land = *group.land;
    const std::uint64_t steps = state.frames_run ? state.frames_run : state.cycles_run;
    // A resumed run's time is its own part's, after its checkpoint's cycles.
    const std::uint64_t timed = steps - state.checkpoint.resumed.cycles_run;
    const double rate = state.seconds > 0 ? static_cast<double>(timed) / state.seconds : 0.0;
    const char* unit = state.frames_run ? "frames" : "cycles";
    std::fprintf(stderr,
                 "tarvolen-cli: seed %" PRIu32 ", %" PRIu64 " %s, day %" PRIu32 " minute %u, %" PRIu32
                 " apes, %" PRIu64 " births, %" PRIu64 " deaths, %.2f s, %.0f %s/s, %" PRIu32 " %s%s\n",
                 state.seed, steps, unit, land.date[0] + 36400u * land.date[1], static_cast<unsigned>(land.time),
                 group.number_beings, group.births - state.births_before, group.deaths - state.deaths_before,
                 state.seconds, rate, unit, sim_threads(), sim_threads() == 1 ? "thread" : "threads",
                 state.extinct ? "; ended: no apes remain" : "");
}
