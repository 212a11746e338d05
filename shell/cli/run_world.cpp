// The runner's steps that set up the world: the first start, reading a .tvl
// file into it, loading a being script.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/error_list.h"
#include "core/sim_group.h"
#include "files/sim_file.h"
#include "interface/frame.h"
#include "script/script_host.h"
#include "shell/cli/report.h"
#include "shell/cli/runner.h"
#include "shell/common/file_commands.h"
#include "sim/sim_init.h"

namespace {

// A seed from the clock: the nanoseconds since the epoch folded to 32 bits.
std::uint32_t clock_seed() {
    const auto ns = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(ns ^ (ns >> 32));
}

// Sets up a world through the interface initialiser (the error list cleared,
// then sim_init with the interface's offsets), so interface frames can run.
std::uint8_t* world_init(std::uint8_t mode, std::uint32_t seed) { return interface_init(mode, seed); }

// Reads a whole file; false after reporting why it could not be read.
bool read_input(const std::string& path, std::string& bytes) {
    file_cause cause;
    if (const char* failure = file_read_whole(path, bytes, &cause)) {
        report(path, read_failure(failure, cause));
        return false;
    }
    return true;
}

}  // namespace

int runner_start(const runner_options& options, runner_state& state) {
    // A resumed run's seed is its checkpoint's (runner_resume_read).
    const bool resuming = state.checkpoint.resuming;
    if (!resuming) state.seed = options.seed ? *options.seed : clock_seed();
    if (!options.seed && !resuming) std::fprintf(stderr, "tarvolen-cli: seed %" PRIu32 "\n", state.seed);
    state.open_name = options.open_path;
    state.script_name = options.script_path;
    if (!world_init(2, state.seed)) {
        report("world", "not enough memory for the simulation");
        return exit_no_memory;
    }
    // A smaller arena holds fewer beings, so the same seed makes another world.
    if (arena_size() < arena_full_size)
        report("world", "not enough memory for the full arena of " + std::to_string(arena_full_size) +
                            " bytes; the smaller one of " + std::to_string(arena_size()) + " bytes holds fewer apes (at most " +
                            std::to_string(sim_group_get().max_beings) +
                            "), so this world differs from the same seed's elsewhere");
    return exit_success;
}

int runner_open(const runner_options& options, runner_state&) {
    if (options.open_path.empty()) return exit_success;
    std::string bytes;
    if (!read_input(options.open_path, bytes)) return exit_refused_input;
    error_add(nullptr);
    if (sim_file_read(sim_group_get(), reinterpret_cast<std::uint8_t*>(bytes.data()),
                      static_cast<std::uint32_t>(bytes.size())) != 0) {
        report_with_errors(options.open_path, message_processing);
        return exit_refused_input;
    }
    world_init(0, 0);
    // A file read only in part (cut inside a section) is still a world; the
    // reader's warnings, kept through the set-up, say what it lacked.
    if (error_list_get().error_count != 0) report_with_errors(options.open_path, "warning: the file was not read whole");
    return exit_success;
}

int runner_load_script(const runner_options& options, runner_state& state) {
    if (options.script_path.empty()) return exit_success;
    std::string bytes;
    if (!read_input(options.script_path, bytes)) return exit_refused_input;
    error_add(nullptr);
    if (script_load(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())) != 0) {
        report_with_errors(options.script_path, message_processing);
        return exit_refused_input;
    }
    state.script_loaded = loaded_script != nullptr;
    return exit_success;
}
