// The runner's interface options, declared to the CLI11 parser.
#include "shell/cli/frame_options.h"

#include <CLI/CLI.hpp>

#include <limits>

#include "shell/cli/decimal_option.h"

// Binds each option to its field by reference, so options must outlive the parse; an option that
// is not given leaves its field's default.
void frame_options_add(CLI::App& app, frame_run_options& options) {
    CLI::Option* frames =
        app.add_option("--frames", options.frames,
                       "Run N interface frames (a cycle and a redraw each) instead of bare cycles; frame k has "
                       "the time value k sixtieths of a second")
            ->type_name("N")
            ->check(decimal_up_to(std::numeric_limits<std::uint64_t>::max()));
    // Looked up by name without throwing, so an app that lacks one of these still works; one
    // declared after this call would get no exclusion.
    for (const char* other : {"--cycles", "--trace"}) {
        if (CLI::Option* o = app.get_option_no_throw(other)) frames->excludes(o);
    }
    // Parsing fails when --paused is given without --frames.
    app.add_flag("--paused", options.paused, "Draw the frames without advancing the world")->needs(frames);
    app.add_option("--weather", options.weather, "Weather overlay on the map: 1 (default) or 0")
        ->type_name("0|1")
        ->check(decimal_up_to(1));
    // The field is an optional, so leaving the option out stays distinct from -1; the bounds are
    // those of the field's type.
    app.add_option("--select", options.select, "Select being N (a living slot, or -1 for none) before the run; a cycle selects slot 0 again when none is")
        ->type_name("N")
        ->check(signed_decimal(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    app.add_option("--map-png", options.map_png, "Write the map buffer at the end as an 8-bit indexed PNG file")
        ->type_name("FILE");
    app.add_option("--terrain-png", options.terrain_png,
                   "Write the terrain buffer at the end as an 8-bit indexed PNG file")
        ->type_name("FILE");
}
