// The runner's interface options: interface frames instead of bare cycles,
// the frame flags, the selected being, and the two buffers as PNG pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
class Option;
}

struct frame_run_options {
    std::uint64_t frames = 0;            // interface frames to run; frame k has the time value k
    bool paused = false;                 // draw the frames without advancing the world
    std::uint32_t weather = 1;           // the weather overlay flag, 0 or 1
    std::optional<std::int32_t> select;  // the selected being before the run, -1 for none
    std::string map_png;                 // the map buffer written at the end
    std::string terrain_png;             // the terrain buffer written at the end
};

// Declares the options on app, bound to the fields of options, and returns
// --frames, which the caller makes exclude --cycles and --trace.
CLI::Option* frame_options_add(CLI::App& app, frame_run_options& options);
