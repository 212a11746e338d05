// The runner's interface options, declared to the CLI11 parser.
#include "shell/cli/frame_options.h"

#include <CLI/CLI.hpp>

#include <limits>

#include "shell/cli/decimal_option.h"
#include "shell/cli/file_option.h"

CLI::Option* frame_options_add(CLI::App& app, frame_run_options& options) {
    CLI::Option* frames =
        app.add_option("--frames", options.frames,
                       "Run N interface frames instead of bare cycles, each a cycle and a redraw of both pictures "
                       "(frame k has the time k sixtieths of a second); not with --cycles or --trace")
            ->type_name("N")
            ->check(decimal_up_to(std::numeric_limits<std::uint64_t>::max()));
    app.add_flag("--paused", options.paused, "With --frames: redraw without advancing the world")->needs(frames);
    app.add_option("--weather", options.weather, "The weather overlay on the map: 1 (the default) or 0")
        ->type_name("0|1")
        ->check(decimal_up_to(1));
    // A slot beyond the world's living beings is refused once the world is
    // made (it depends on the world); below -1 no world has one.
    app.add_option("--select", options.select,
                   "Follow being N (a living slot, or -1 for none) from the start of the run; a cycle selects "
                   "slot 0 again when none is")
        ->type_name("N")
        ->check(signed_decimal(-1, std::numeric_limits<std::int32_t>::max()));
    add_file_option(app, "--map-png", options.map_png, "FILE",
                    "Write the map picture (256 x 256) at the end as an 8-bit indexed PNG file");
    add_file_option(app, "--terrain-png", options.terrain_png, "FILE",
                    "Write the terrain picture (512 x 512) at the end as an 8-bit indexed PNG file");
    return frames;
}
