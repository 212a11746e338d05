// Many worlds at once, as a sweep of seeds runs them: K independent worlds
// (K = the cores the process may use, the default thread count) side by side, K processes of one thread each,
// against the same K worlds one after another, one process at a time on
// every thread. Each world is its own process in both: a first start from
// its seed, then its cycles, as a run of the headless runner makes it. The
// being-cycles per second of both are reported, so the two ways of using
// the machine compare directly.
//
// The program starts itself for each world (`--world SEED KIND CYCLES
// THREADS`, printing the world's being-cycles); run without that, it is a
// Google Benchmark program like the others.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "beings/birth.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "interface/frame.h"
#include "sim/sim_cycle.h"

extern char** environ;

namespace {

constexpr std::uint32_t world_cycles = 1000;

enum class world_kind { fresh, full };  // a new world's 37 founders, or every slot but one filled

// The child: one world from `seed`, run for `cycles` on `threads` (0: the
// default); prints its being-cycles. Exit status 3 when no arena was made.
int world_child(std::uint32_t seed, world_kind kind, std::uint32_t cycles, std::uint32_t threads) {
    sim_threads_set(threads);
    if (!interface_init(2, seed)) return 3;
    sim_group& g = sim_group_get();
    if (kind == world_kind::full) {
        std::uint16_t next = 0;
        while (g.number_beings < g.max_beings - 1) being_birth(g, 0, -std::int32_t{++next});
        g.land->time = 600;
    }
    std::uint64_t being_cycles = 0;
    for (std::uint32_t k = 0; k < cycles; ++k) {
        g.clock_ticks = k;
        sim_cycle(g);
        being_cycles += g.number_beings;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(being_cycles));
    return 0;
}

// A world started as a child process, its stdout on a pipe.
struct child_world {
    pid_t pid = -1;
    int output = -1;
};

child_world start_world(std::uint32_t seed, world_kind kind, std::uint32_t threads) {
    child_world child;
    int ends[2];
    if (::pipe(ends) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    const std::string arguments[] = {"/proc/self/exe", "--world", std::to_string(seed),
                                     kind == world_kind::full ? "full" : "new", std::to_string(world_cycles),
                                     std::to_string(threads)};
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&child.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    child.output = ends[0];
    return child;
}

// Waits for the world and returns its being-cycles, or 0 when it failed.
std::uint64_t finish_world(child_world child) {
    char text[64] = {};
    std::size_t got = 0;
    for (ssize_t n; got + 1 < sizeof text && (n = ::read(child.output, text + got, sizeof text - 1 - got)) > 0;)
        got += static_cast<std::size_t>(n);
    ::close(child.output);
    int status = 0;
    if (child.pid < 0 || ::waitpid(child.pid, &status, 0) != child.pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return 0;
    return std::strtoull(text, nullptr, 10);
}

std::uint32_t cores() { return sim_threads_default(); }

void report(benchmark::State& state, double being_cycles) {
    state.counters["worlds"] = cores();
    state.counters["being-cycles/s"] = benchmark::Counter(being_cycles, benchmark::Counter::kIsRate);
}

// K worlds at once, one thread each.
void side_by_side(benchmark::State& state, world_kind kind) {
    double being_cycles = 0;
    for (auto _ : state) {
        std::vector<child_world> children;
        for (std::uint32_t k = 0; k < cores(); ++k) children.push_back(start_world(k + 1, kind, 1));
        for (const child_world& child : children) {
            const std::uint64_t done = finish_world(child);
            if (done == 0) state.SkipWithError("a world failed");
            being_cycles += static_cast<double>(done);
        }
    }
    report(state, being_cycles);
}

// The same K worlds one after another, each on every thread.
void one_after_another(benchmark::State& state, world_kind kind) {
    double being_cycles = 0;
    for (auto _ : state) {
        for (std::uint32_t k = 0; k < cores(); ++k) {
            const std::uint64_t done = finish_world(start_world(k + 1, kind, 0));
            if (done == 0) state.SkipWithError("a world failed");
            being_cycles += static_cast<double>(done);
        }
    }
    report(state, being_cycles);
}

void BM_new_worlds_side_by_side(benchmark::State& state) { side_by_side(state, world_kind::fresh); }
void BM_new_worlds_one_after_another(benchmark::State& state) { one_after_another(state, world_kind::fresh); }
void BM_full_worlds_side_by_side(benchmark::State& state) { side_by_side(state, world_kind::full); }
void BM_full_worlds_one_after_another(benchmark::State& state) { one_after_another(state, world_kind::full); }

// Whole runs of a second or more: one iteration each, in real time (the work
// is in the children).
BENCHMARK(BM_new_worlds_side_by_side)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_new_worlds_one_after_another)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_full_worlds_side_by_side)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_full_worlds_one_after_another)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--world") == 0) {
        const world_kind kind = std::strcmp(argv[3], "full") == 0 ? world_kind::full : world_kind::fresh;
        return world_child(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)), kind,
                           static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)),
                           static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
