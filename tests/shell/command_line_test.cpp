// The desktop program's command line: the usage and the version are printed
// instead of starting, a world may be given, anything else is refused.
#include <gtest/gtest.h>

#include <vector>

#include "shell/common/command_line.h"

namespace {

// One row of the table: what the user types, and the action expected from it. The world is
// compared only in rows that run, so in the others it is just a filler.
struct line_case {
    std::vector<const char*> arguments;  // after the program's name
    start_action action;
    const char* world;
};

TEST(CommandLine, ActionsAndWorld) {
    // After "--" an argument is a world even when it begins with a dash, so "--help" there names a
    // file. A lone "-" is refused, not taken as a world.
    const line_case cases[] = {
        {{}, start_action::run, ""},
        {{"w.tvl"}, start_action::run, "w.tvl"},
        {{"--help"}, start_action::usage, ""},
        {{"-h"}, start_action::usage, ""},
        {{"--version"}, start_action::version, ""},
        {{"w.tvl", "--version"}, start_action::version, ""},
        {{"--version", "--help"}, start_action::version, ""},
        {{"--", "--help"}, start_action::run, "--help"},
        {{"--", "-w.tvl"}, start_action::run, "-w.tvl"},
        {{"--bogus"}, start_action::refuse, ""},
        {{"-"}, start_action::refuse, ""},
        {{"a.tvl", "b.tvl"}, start_action::refuse, ""},
    };
    for (const line_case& c : cases) {
        // The parser skips the first entry as the program's name, so a row of two arguments is
        // passed with a count of 3. No null pointer ends this array: the count alone bounds it.
        std::vector<const char*> argv{"tarvolen"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const start_request request = parse_start_arguments(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(request.action, c.action);
        if (c.action == start_action::run) {
            EXPECT_EQ(request.world, c.world);
        }
        // A problem text comes with a refusal and with no other action.
        EXPECT_EQ(request.problem.empty(), c.action != start_action::refuse);
    }
}

TEST(CommandLine, RefusalNamesTheArgument) {
    const char* argv[] = {"tarvolen", "--bogus"};
    EXPECT_EQ(parse_start_arguments(2, argv).problem, "unknown option '--bogus'");
    // The second world is the one named, since the first was acceptable by itself.
    const char* two[] = {"tarvolen", "a.tvl", "b.tvl"};
    EXPECT_EQ(parse_start_arguments(3, two).problem, "one world at a time: 'b.tvl' is one too many");
}

TEST(CommandLine, Texts) {
    EXPECT_EQ(std::string(desktop_version()), std::string("tarvolen ") + TARVOLEN_VERSION + "\n");
    const std::string usage = desktop_usage();
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // first line.
    EXPECT_EQ(usage.rfind("Usage: tarvolen [WORLD.tvl]\n", 0), 0u);
    EXPECT_NE(usage.find("--version"), std::string::npos);
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
