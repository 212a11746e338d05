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
    std::string open_path;              // a .tvl file read after the first start, the world rebuilt around it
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
    bool stop_when_extinct = false;     // end the cycles once no ape remains
    frame_run_options frames;           // interface frames, selection and pictures
    checkpoint_options checkpoint;      // --checkpoint, --checkpoint-every, --resume
};

// Declares every option on app, bound to the fields of options, with the
// help's layout and its list of exit statuses.
void runner_options_add(CLI::App& app, runner_options& options);

// runner_options_parse's result for a command line that makes a run.
inline constexpr int options_parsed = -1;

// Parses the command line into options: options_parsed when the run is to
// go on; otherwise the status to end with, having printed what was asked
// (0 after --help or --version) or what was wrong (the usage status, 64,
// for an unknown option, a wrong or missing value, an empty file name, or
// options that exclude each other). May throw std::bad_alloc.
[[nodiscard]] int runner_options_parse(int argc, const char* const* argv, runner_options& options);
