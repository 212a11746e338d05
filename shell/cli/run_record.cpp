// The records a run keeps as the world runs, and their files at the end.
#include "shell/cli/run_record.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error_list.h"
#include "core/sim_group.h"
#include "script/script_host.h"
#include "shell/cli/interrupt.h"
#include "shell/cli/report.h"
#include "shell/common/trace_digest.h"

namespace {

const char* step_unit(bool frames) { return frames ? "frame" : "cycle"; }

// The streamed files say what every output says when it cannot be written:
// "cannot write the file: <reason>", the reason the system's.
int open_staged(staged_file& file, const std::string& path) {
    if (path.empty()) return exit_success;
    std::string error;
    if (!staged_open(file, path, error)) {
        report(path, "cannot write the file: " + error);
        return exit_output_failed;
    }
    return exit_success;
}

int write_staged(staged_file& file, const std::string& path, const char* bytes, std::size_t length) {
    errno = 0;
    if (std::fwrite(bytes, 1, length, file.stream) != length) {
        // A full disk or a file size limit shows when the buffer is written out.
        report(path, std::string("cannot write the file: ") + std::strerror(errno ? errno : EIO));
        return exit_output_failed;
    }
    return exit_success;
}

int commit_staged(staged_file& file, const std::string& path) {
    if (!file.stream) return exit_success;
    std::string error;
    if (!staged_commit(file, error)) {
        report(path, "cannot write the file: " + error);
        return exit_output_failed;
    }
    return exit_success;
}

// Takes the row of the world as it stands, keeps it for the chart and writes
// it to the statistics file.
int take_row(const runner_options& options, runner_state& state) {
    const stats_row row = stats_take(state.counter, sim_group_get(), state.cycles_run);
    state.last_row = state.cycles_run;
    // The chart draws every row, and a checkpoint holds every row so far.
    if (!options.plot_path.empty() || !options.checkpoint.path.empty()) state.rows.push_back(row);
    if (!state.stats.stream) return exit_success;
    char line[stats_csv_row_max + 1];
    std::size_t length = stats_csv_row(row, line);
    line[length++] = '\n';
    return write_staged(state.stats, options.stats_path, line, length);
}

bool rows_wanted(const runner_options& options) { return !options.stats_path.empty() || !options.plot_path.empty(); }

// Prints every line the error list gained since the last look, once. A full
// list takes no more lines; the overflow line in its last slot says more came.
void show_new_errors(runner_state& state, std::uint64_t step, bool frames) {
    const error_list& errors = error_list_get();
    if (state.errors_shown < errors.error_count) progress_clear(state.bar);
    for (; state.errors_shown < errors.error_count; ++state.errors_shown)
        std::fprintf(stderr, "tarvolen-cli: %s %" PRIu64 ": %s\n", step_unit(frames), step,
                     errors.error_lines[state.errors_shown]);
    if (!state.overflow_shown && errors.error_count == error_slots && errors.error_lines[error_slots][0] != 0) {
        std::fprintf(stderr, "tarvolen-cli: %s %" PRIu64 ": %s\n", step_unit(frames), step,
                     errors.error_lines[error_slots]);
        state.overflow_shown = true;
    }
}

}  // namespace

int record_open(const runner_options& options, runner_state& state) {
    if (int status = open_staged(state.trace, options.trace_path); status != exit_success) return status;
    if (int status = open_staged(state.stats, options.stats_path); status != exit_success)
        return status;
    if (state.checkpoint.resuming) return checkpoint_continue_records(options, state);
    const sim_group& group = sim_group_get();
    state.births_before = group.births;
    state.deaths_before = group.deaths;
    stats_start(state.counter, group);
    // The chart's rows are kept from the start on; room for a run's worth (up
    // to a bound) is taken now rather than row by row.
    if (!options.plot_path.empty()) {
        const std::uint64_t steps = options.frames.frames ? options.frames.frames : options.cycles;
        state.rows.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(steps / options.every + 2, 1u << 16)));
    }
    error_add(nullptr);
    state.ran = true;
    state.started = std::chrono::steady_clock::now();
    if (state.stats.stream) {
        const std::string header = std::string(stats_csv_header()) + "\n";
        if (int status = write_staged(state.stats, options.stats_path, header.data(), header.size());
            status != exit_success)
            return status;
    }
    return rows_wanted(options) ? take_row(options, state) : exit_success;
}

int record_step(const runner_options& options, runner_state& state, std::uint64_t step, bool frames) {
    show_new_errors(state, step, frames);
    if (state.script_loaded && !loaded_script) {
        state.script_loaded = false;
        state.script_failed_in = step;
        progress_clear(state.bar);
        report(state.script_name, std::string("the script failed in ") + step_unit(frames) + " " +
                                        std::to_string(step) + "; the beings go on with their built-in behaviour");
    }
    if (state.trace.stream) {
        const std::string line = trace_line(state.cycles_run, sim_group_get()) + "\n";
        checkpoint_keep_trace(options, state, line);
        if (int status = write_staged(state.trace, options.trace_path, line.data(), line.size());
            status != exit_success)
            return status;
    }
    if (rows_wanted(options) && state.cycles_run - state.last_row >= options.every) return take_row(options, state);
    return exit_success;
}

void record_end(runner_state& state, std::uint64_t step, bool frames, int status) {
    state.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - state.started).count();
    // An interrupt that came during the last step stops the run as well.
    if (state.stopped_by == 0) state.stopped_by = interrupt_signal();
    if (state.stopped_by != 0 && status == exit_success)
        std::fprintf(stderr, "tarvolen-cli: stopped by %s after %s %" PRIu64 "; writing the outputs\n",
                     interrupt_name(state.stopped_by), step_unit(frames), step);
}

// The trace and the statistics replace their targets: the row of the end
// first, unless the last row was taken at the end. One that fails leaves
// the other to be written.
int runner_records(const runner_options& options, runner_state& state) {
    if (!state.ran) return exit_success;
    int last_row = exit_success;
    if (rows_wanted(options) && state.cycles_run != state.last_row) last_row = take_row(options, state);
    if (last_row != exit_success) staged_abandon(state.stats);  // without its last row it is not the run's
    const int statuses[] = {
        last_row,
        commit_staged(state.trace, options.trace_path),
        commit_staged(state.stats, options.stats_path),
    };
    return first_failure(statuses);
}
