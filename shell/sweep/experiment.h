// An experiment: the runs of the headless runner that one experiment file
// describes (every combination of its variables' values), and the reading of
// that file (TOML). A run is plain data; its runner command follows from it
// alone (run_command.h), so a line of the table repeats the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The outputs each run keeps besides its statistics (which every run writes).
struct experiment_outputs {
    bool save = false;         // the world at the end, .tvl
    bool xml = false;          // the XML export at the end
    bool trace = false;        // a line per cycle
    bool map_png = false;      // the map picture at the end
    bool terrain_png = false;  // the terrain picture at the end
    bool plot = false;         // the run's own chart
};

// One run: the values of the variables. world and script are paths as the
// experiment file writes them (relative to its folder), or the words
// world_new and script_none.
struct experiment_run {
    std::uint32_t id = 0;  // 1, 2, ... in the order of the combinations
    std::uint32_t seed = 0;
    std::string world;
    std::string script;
    std::uint64_t cycles = 0;
};

inline constexpr const char* world_new = "new";
inline constexpr const char* script_none = "none";

struct experiment {
    std::string name;           // letters, digits, '-', '_' and '.', not starting with '.'
    std::string folder;         // the experiment file's folder, absolute: the runs start there
    std::uint64_t every = 60;   // cycles between two statistics rows
    bool stop_when_extinct = false;  // a run ends after the cycle its last ape died in
    // How often each run keeps a checkpoint it can go on from after a stop
    // or a crash, as the runner's --checkpoint-every takes it (cycles, or a
    // wall time "30s", "10m", "1h"); empty: no checkpoints. It changes no
    // output, so it is no part of the plan.
    std::string checkpoint_every = "10m";
    experiment_outputs outputs;
    // The values of each variable, in the file's order.
    std::vector<std::uint32_t> seeds;
    std::vector<std::string> worlds;
    std::vector<std::string> scripts;
    std::vector<std::uint64_t> cycles;
    std::vector<experiment_run> runs;  // world, then script, then cycles, then seed, the seed changing fastest
};

// The most runs one experiment may have: a bound on the file's ranges, so a
// typing slip cannot ask for billions of folders.
inline constexpr std::size_t experiment_runs_max = 1000000;

// Reads the experiment file at path. Returns true and fills out, or false
// with a message that names the file, the line and what is wrong (an unknown
// key, a value of the wrong type, a variable without values, a world or
// script that cannot be read).
[[nodiscard]] bool experiment_read(const std::string& path, experiment& out, std::string& error);

// The same from the file's text; path names it in messages and its folder is
// where worlds and scripts are looked for.
[[nodiscard]] bool experiment_parse(const std::string& text, const std::string& path, experiment& out,
                                    std::string& error);

// One run's value of the variable called name (seed, world, script or
// cycles) as the table writes it.
[[nodiscard]] std::string experiment_value(const experiment_run& run, const std::string& name);

// How many values the variable called name takes in the experiment.
[[nodiscard]] std::size_t experiment_value_count(const experiment& e, const std::string& name);
