// The runner's checkpoint options: --checkpoint FILE with --checkpoint-every
// N (cycles, or a wall time such as 30s, 10m, 1h), and --resume FILE.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace CLI {
class App;
class Option;
}

struct checkpoint_options {
    std::string path;                 // the checkpoint written as the run goes and on an interrupt
    std::uint64_t every_cycles = 0;   // a checkpoint after every this many cycles of the run; 0: none
    std::uint64_t every_seconds = 0;  // or after this much wall time since the last one; 0: none
    std::string resume_path;          // the checkpoint the run continues from
};

// The interval of --checkpoint-every: digits alone are cycles, digits and
// one of s, m, h a wall time. False when text is neither (or is 0).
[[nodiscard]] bool checkpoint_interval_parse(const std::string& text, std::uint64_t& cycles, std::uint64_t& seconds);

// Declares the options on app, bound to the fields of options: --resume
// excludes the options not_with_resume (--seed, --open, --script, --frames:
// the checkpoint holds the world), and --checkpoint excludes frames.
void checkpoint_options_add(CLI::App& app, checkpoint_options& options,
                            std::initializer_list<CLI::Option*> not_with_resume, CLI::Option* frames);
