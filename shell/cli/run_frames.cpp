// The runner's interface steps: choosing the selected being, running
// interface frames, and writing the two buffers as PNG pictures.
#include <cerrno>
#include <string>
#include <vector>

#include "core/sim_group.h"
#include "interface/frame.h"
#include "interface/palette.h"
#include "shell/cli/png_export.h"
#include "shell/cli/interrupt.h"
#include "shell/cli/progress_bar.h"
#include "shell/cli/run_record.h"
#include "shell/cli/report.h"
#include "shell/cli/runner.h"
#include "shell/cli/staged_file.h"
#include "shell/common/file_commands.h"

namespace {

// Selects a being, runs interface frames while keeping their records, and turns the two screen
// buffers into PNG files. runner_run calls the selection before the frames and the pictures after
// them, so the pictures show what the last frame left. The frames go through the same record_open,
// record_step and record_end calls as bare cycles do. Each step returns exit_success at once when
// its options ask for nothing.
std::uint8_t weather_flag(const runner_options& options) { return options.frames.weather == 1 ? 1 : 0; }

int write_picture(const std::string& path, const std::uint8_t* pixels, std::uint32_t size) {
    if (path.empty()) return exit_success;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!png_encode_indexed(pixels, size, size, bytes, error)) {
        report(path, "cannot make the picture: " + error);
        return exit_output_failed;
    }
    file_cause cause;
    if (output_write(path, bytes.data(), bytes.size(), &cause)) {
        report(path, write_failure(cause));
        return exit_output_failed;
    }
    return exit_success;
}

}  // namespace

int runner_select(const runner_options& options, runner_state& state) {
    // A resumed run's selection is in its world (and checked against its checkpoint).
    if (!options.frames.select || state.checkpoint.resuming) return exit_success;
    sim_group& group = sim_group_get();
    const std::int32_t n = *options.frames.select;
    if (n < -1 || (n >= 0 && static_cast<std::uint32_t>(n) >= group.number_beings)) {
        report("--select", "no living being " + std::to_string(n) + " (the world has " +
                               std::to_string(group.number_beings) + ")");
        return exit_refused_input;
    }
    group.selected_being = n;
    state.select_given = true;
    state.select = n;
    return exit_success;
}

int runner_frames(const runner_options& options, runner_state& state) {
    const frame_run_options& f = options.frames;
    if (f.frames == 0) return exit_success;
    if (int status = record_open(options, state); status != exit_success) return status;
    progress_start(state.bar, f.frames, "frames");
    int status = exit_success;
    for (std::uint64_t frame = 1; frame <= f.frames; ++frame) {
        if ((state.stopped_by = interrupt_signal()) != 0) break;
        // The time value of frame k is k: one sixtieth of a second a frame.
        interface_frame(weather_flag(options), f.paused ? 1 : 0, static_cast<std::uint32_t>(frame));
        state.frames_run = frame;
        if (!f.paused) state.cycles_run = frame;
        status = record_step(options, state, frame, true);
        if (status != exit_success) break;
        progress_update(state.bar, frame);
    }
    progress_finish(state.bar, state.frames_run);
    record_end(state, state.frames_run, true, status);
    return status;
}

int runner_pictures(const runner_options& options, runner_state&) {
    const frame_run_options& f = options.frames;
    if (f.map_png.empty() && f.terrain_png.empty()) return exit_success;
    // Without frames the buffers hold no picture of this world yet: draw it
    // once as it stands, without a cycle.
    if (f.frames == 0) draw_frame(sim_group_get(), weather_flag(options));
    const int statuses[] = {
        write_picture(f.map_png, screen_buffer(1), map_width),
        write_picture(f.terrain_png, screen_buffer(0), terrain_width),
    };
    return first_failure(statuses);
}
