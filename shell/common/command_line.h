// The desktop program's command line: an optional world to open, or a
// request for the usage or the version, which are printed instead of
// starting. The toolkit's own options are taken out before this sees them.
#pragma once

#include <cstdint>
#include <string>

enum class start_action : std::uint8_t {
    run,      // start the program, opening world when it is not empty
    usage,    // print desktop_usage() on stdout and end with status 0
    version,  // print desktop_version() on stdout and end with status 0
    refuse,   // print problem and a pointer to --help on stderr and end with status 2
};

struct start_request {
    start_action action = start_action::run;
    std::string world;    // the .tvl file to open at start, or empty
    std::string problem;  // why the arguments were refused
};

// Reads the arguments after the program's name: "--help" or "-h" asks for the
// usage, "--version" for the version (the first of them wins); "--" ends the
// options, so a world whose name starts with '-' can be given after it; any
// other argument starting with '-' is refused, as is a second world.
// May throw std::bad_alloc.
[[nodiscard]] start_request parse_start_arguments(int argc, const char* const* argv);

// The usage text, ending in a newline; its first lines take the common
// "Usage:" and "   or:" form, from which the manual page takes its synopsis.
[[nodiscard]] const char* desktop_usage() noexcept;

// "tarvolen " and the program's version, ending in a newline.
[[nodiscard]] const char* desktop_version() noexcept;
