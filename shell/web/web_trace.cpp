// A node program that runs a world as the headless runner does and writes
// the same trace: the first start from a seed, optionally a .tvl file read
// into it and a being script loaded, then cycles with one trace line each.
//
//   tarvolen-trace --seed N [--open FILE] [--script FILE] --cycles N --trace FILE
//
// Built for WebAssembly only, to compare its trace with the native runner's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/error_list.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "files/sim_file.h"
#include "interface/frame.h"
#include "script/script_host.h"
#include "shell/common/file_access.h"
#include "shell/common/file_commands.h"
#include "shell/common/trace_digest.h"
#include "sim/sim_cycle.h"

namespace {

struct trace_options {
    std::uint32_t seed = 0;
    std::string open_path;
    std::string script_path;
    std::uint64_t cycles = 0;
    std::string trace_path;
    std::uint32_t threads = 1;
};

int fail(const std::string& what) {
    std::fprintf(stderr, "tarvolen-trace: %s\n", what.c_str());
    return 1;
}

bool parse(int argc, char** argv, trace_options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--seed") options.seed = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else if (name == "--open") options.open_path = value;
        else if (name == "--script") options.script_path = value;
        else if (name == "--cycles") options.cycles = std::strtoull(value, nullptr, 10);
        else if (name == "--trace") options.trace_path = value;
        else if (name == "--threads") options.threads = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else return false;
    }
    return argc % 2 == 1 && !options.trace_path.empty();
}

// Hands a whole file to the engine's reader or the script loader.
bool load(const std::string& path, std::int32_t (*handler)(std::uint8_t*, std::uint32_t)) {
    std::string bytes;
    if (const char* failure = file_read_whole(path, bytes)) {
        fail(path + ": " + failure);
        return false;
    }
    error_add(nullptr);
    if (handler(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())) != 0) {
        fail(path + ": " + message_processing);
        return false;
    }
    return true;
}

std::int32_t read_simulation(std::uint8_t* bytes, std::uint32_t length) {
    return sim_file_read(sim_group_get(), bytes, length);
}

int run(const trace_options& options) {
    sim_threads_set(options.threads);
    if (!interface_init(2, options.seed)) return fail("not enough memory for the simulation");
    if (!options.open_path.empty()) {
        if (!load(options.open_path, read_simulation)) return 1;
        interface_init(0, 0);
    }
    if (!options.script_path.empty() && !load(options.script_path, script_load)) return 1;
    std::FILE* trace = std::fopen(options.trace_path.c_str(), "wb");
    if (!trace) return fail(options.trace_path + ": cannot write the trace");
    sim_group& group = sim_group_get();
    error_add(nullptr);
    for (std::uint64_t cycle = 1; cycle <= options.cycles; ++cycle) {
        // One sixtieth of a second per cycle, as the runner's clock.
        group.clock_ticks = static_cast<std::uint32_t>(cycle);
        sim_cycle(group);
        const std::string line = trace_line(cycle, group) + "\n";
        std::fwrite(line.data(), 1, line.size(), trace);
    }
    return std::fclose(trace) == 0 ? 0 : fail(options.trace_path + ": cannot write the trace");
}

}  // namespace

int main(int argc, char** argv) {
    trace_options options;
    if (!parse(argc, argv, options))
        return fail("usage: tarvolen-trace --seed N [--open FILE] [--script FILE] --cycles N --trace FILE [--threads N]");
    const int status = run(options);
    script_unload();
    arena_release();
    return status;
}
