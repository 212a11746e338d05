// The runner's chart of the statistics, written at the end of the run.
#include <cerrno>
#include <cinttypes>
#include <string>

#include "shell/cli/report.h"
#include "shell/cli/runner.h"
#include "shell/cli/staged_file.h"
#include "shell/chart/stats_chart.h"
#include "shell/common/file_commands.h"

namespace {

// The names as the messages show them: a name that is not UTF-8 (a file
// system's names are any bytes) would fail the text's drawing.
std::string chart_title(const runner_state& state) {
    std::string world = state.open_name.empty() ? "seed " + std::to_string(state.seed) : printable(state.open_name);
    if (!state.script_name.empty()) world += ", " + printable(state.script_name);
    return "Tarvolen: " + world + ", " + std::to_string(state.cycles_run) + " cycles";
}

}  // namespace

int runner_plot(const runner_options& options, runner_state& state) {
    if (options.plot_path.empty() || state.rows.empty()) return exit_success;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!chart_encode(state.rows, chart_title(state), bytes, error)) {
        report(options.plot_path, "cannot draw the chart: " + error);
        return exit_output_failed;
    }
    if (file_cause cause; output_write(options.plot_path, bytes.data(), bytes.size(), &cause)) {
        report(options.plot_path, write_failure(cause));
        return exit_output_failed;
    }
    return exit_success;
}
