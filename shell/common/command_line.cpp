// The desktop program's command line and the texts it prints.
#include "shell/common/command_line.h"

#include <cstring>

#ifndef TARVOLEN_VERSION
// This must be a string literal, because desktop_version joins it to its neighbours at compile
// time.
#define TARVOLEN_VERSION "0.0.0"
#endif

// Turns the desktop program's arguments into one request and supplies the texts printed for it.
// Arguments are read left to right, and the first help, version or refusal ends the reading:
// "--help --bogus" gives the usage, "--bogus --help" a refusal. If none occurs, the request keeps
// its default action, run, with the world that was found or an empty one.
start_request parse_start_arguments(int argc, const char* const* argv) {
    start_request request;
    bool options = true;
    bool have_world = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Only the first "--" is a separator. After it every argument is taken as a world, so "--
        // -a.tvl" opens "-a.tvl" and a second "--" would itself be a world's name.
        if (options && std::strcmp(argument, "--") == 0) {
            options = false;
            continue;
        }
        if (options && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
            request.action = start_action::usage;
            return request;
        }
        if (options && std::strcmp(argument, "--version") == 0) {
            request.action = start_action::version;
            return request;
        }
        // A lone "-" is no option, but no file name either: it is refused below as an unknown option.
        if (options && argument[0] == '-') {
            request.action = start_action::refuse;
            request.problem = std::string("unknown option '") + argument + "'";
            return request;
        }
        // A separate flag is used instead of testing world for emptiness, so an empty argument
        // also counts as the one world and another after it is refused.
        if (have_world) {
            request.action = start_action::refuse;
            request.problem = std::string("one world at a time: '") + argument + "' is one too many";
            return request;
        }
        request.world = argument;
        have_world = true;
    }
    return request;
}

const char* desktop_usage() noexcept {
    return "Usage: tarvolen [WORLD.tvl]\n"
           "   or: tarvolen --help | --version\n"
           "\n"
           "Starts the Tarvolen desktop program: an island, its weather and its apes in\n"
           "two windows, \"Tarvolen: Map\" (with the menus) and \"Tarvolen: Terrain\".\n"
           "A new world is made from the clock; with WORLD.tvl that world is opened\n"
           "instead, as File > Open... does, and File > Save writes back to it.\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this text and exit\n"
           "  --version      print the version and exit\n"
           "  --             the next argument is the world, even if it starts with '-'\n"
           "\n"
           "For runs without a display, see tarvolen-cli --help.\n";
}

const char* desktop_version() noexcept { return "tarvolen " TARVOLEN_VERSION "\n"; }
