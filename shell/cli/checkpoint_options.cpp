// The runner's checkpoint options, declared to the CLI11 parser.
#include "shell/cli/checkpoint_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <limits>

#include "shell/cli/file_option.h"

bool checkpoint_interval_parse(const std::string& text, std::uint64_t& cycles, std::uint64_t& seconds) {
    struct unit {
        char letter;
        std::uint64_t seconds;
    };
    constexpr unit units[] = {{'s', 1}, {'m', 60}, {'h', 3600}};
    std::uint64_t per = 0;  // seconds per count; 0 for cycles
    std::size_t digits = text.size();
    for (const unit& u : units)
        if (!text.empty() && text.back() == u.letter) {
            per = u.seconds;
            digits = text.size() - 1;
        }
    if (digits == 0 || text[0] < '0' || text[0] > '9') return false;
    std::uint64_t count = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + digits, count);
    if (error != std::errc() || stop != text.data() + digits || count == 0) return false;
    if (per != 0 && count > std::numeric_limits<std::uint64_t>::max() / per) return false;
    cycles = per == 0 ? count : 0;
    seconds = count * per;
    return true;
}

void checkpoint_options_add(CLI::App& app, checkpoint_options& options,
                            std::initializer_list<CLI::Option*> not_with_resume, CLI::Option* frames) {
    CLI::Option* checkpoint =
        add_file_option(app, "--checkpoint", options.path, "FILE",
                        "Keep the whole run in FILE (the world, its script and the outputs so far), written in one "
                        "step every --checkpoint-every and on SIGTERM, SIGINT or SIGHUP before the outputs");
    app.add_option_function<std::string>(
           "--checkpoint-every",
           [&options](const std::string& text) {
               (void)checkpoint_interval_parse(text, options.every_cycles, options.every_seconds);
           },
           "How often the checkpoint is written: N cycles of the run (500), or a wall time (30s, 10m, 1h)")
        ->type_name("N|Ns|Nm|Nh")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                std::uint64_t cycles = 0, seconds = 0;
                if (checkpoint_interval_parse(text, cycles, seconds)) return {};
                return "a number of cycles (500) or a time (30s, 10m, 1h) above 0 is needed, not '" + text + "'";
            },
            ""))
        ->needs(checkpoint);
    CLI::Option* resume =
        add_file_option(app, "--resume", options.resume_path, "FILE",
                        "Continue the run held in a checkpoint: its world, script and outputs go on so that they "
                        "come out as one run would make them; --cycles still counts from the start of the run. "
                        "A damaged checkpoint, or one that cannot go on with the outputs asked for, is refused "
                        "(status 1)");
    for (CLI::Option* other : not_with_resume) resume->excludes(other);
    checkpoint->excludes(frames);
}
