// The runner's arguments for one run.
#include "shell/sweep/run_command.h"

std::vector<std::string> run_arguments(const experiment& e, const experiment_run& run, const std::string& run_folder,
                                       unsigned threads, run_checkpoint checkpoint) {
    const std::string checkpoint_path = run_folder + "/" + run_checkpoint_file;
    std::vector<std::string> args = {"--threads", std::to_string(threads), "--quiet"};
    if (checkpoint == run_checkpoint::resume) {
        args.insert(args.end(), {"--resume", checkpoint_path});
    } else {
        args.insert(args.end(), {"--seed", std::to_string(run.seed)});
        if (run.world != world_new) args.insert(args.end(), {"--open", run.world});
        if (run.script != script_none) args.insert(args.end(), {"--script", run.script});
    }
    if (e.stop_when_extinct) args.push_back("--stop-when-extinct");
    if (checkpoint != run_checkpoint::none)
        args.insert(args.end(), {"--checkpoint", checkpoint_path, "--checkpoint-every", e.checkpoint_every});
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
