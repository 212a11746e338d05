// The runner's options: one field per command-line option, and the one
// function that declares them to the parser. A new option is a field here and
// a line in runner_options_add.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/cli/checkpoint_options.h"
#include "shell/cli/frame_options.h"

namespace CLI {
class App;
}

struct runner_options {
    std::optional<std::uint32_t> seed;  // first start with this seed; none: from the clock
    std::string open_path;              // a .tvl file read after the first start (mode 0 rebuild)
    std::string script_path;            // a being script to load
    std::uint64_t cycles = 0;           // simulation cycles to run
    std::string save_path;              // the .tvl file written at the end
    std::string xml_path;               // the XML export written at the end
    std::string dump_dir;               // raw dumps written at the end
    std::string trace_path;             // one line per cycle: cycle, beings, digest
    std::uint32_t threads = 0;          // worker threads of the cycle; 0: the machine's cores
    std::string stats_path;             // statistics rows as CSV
    std::uint64_t every = 60;           // cycles between two statistics rows
    std::string plot_path;              // a chart of the statistics as PNG
    bool quiet = false;                 // no summary line at the end
    frame_run_options frames;           // interface frames, selection and pictures
    checkpoint_options checkpoint;      // --checkpoint, --checkpoint-every, --resume
};

// Declares every option on app, bound to the fields of options.
void runner_options_add(CLI::App& app, runner_options& options);
