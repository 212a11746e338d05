// The runner's arguments for one run.
#include "shell/sweep/run_command.h"

std::vector<std::string> run_arguments(const experiment& e, const experiment_run& run, const std::string& run_folder,
                                       unsigned threads) {
    std::vector<std::string> args = {"--threads", std::to_string(threads), "--quiet", "--seed", std::to_string(run.seed)};
    if (run.world != world_new) args.insert(args.end(), {"--open", run.world});
    if (run.script != script_none) args.insert(args.end(), {"--script", run.script});
    args.insert(args.end(), {"--cycles", std::to_string(run.cycles), "--every", std::to_string(e.every), "--stats",
                             run_folder + "/" + run_stats_file});
    struct output {
        bool wanted;
        const char* option;
        const char* file;
    };
    const output outputs[] = {{e.outputs.save, "--save", "world.tvl"},
                              {e.outputs.xml, "--xml", "world.xml"},
                              {e.outputs.trace, "--trace", "trace.txt"},
                              {e.outputs.map_png, "--map-png", "map.png"},
                              {e.outputs.terrain_png, "--terrain-png", "terrain.png"},
                              {e.outputs.plot, "--plot", "chart.png"}};
    for (const output& o : outputs)
        if (o.wanted) args.insert(args.end(), {o.option, run_folder + "/" + o.file});
    return args;
}
