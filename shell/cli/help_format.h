// The layout of the --help of the runner and of the experiment tool, for a
// reader on an 80-column terminal: each option with the name of its value
// alone (no inner ranges or the parser's own remarks, which its note says in
// words), every note and description broken at blanks so that it stays in
// its column, and the exit statuses listed at the end.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace CLI {
class App;
}

inline constexpr std::size_t help_width = 79;   // columns of any line of the help
inline constexpr std::size_t help_column = 22;  // the column an option's note starts in

// text broken at blanks into lines of at most width - indent characters,
// joined by '\n' and indent blanks, so that text placed after a lead of
// indent characters keeps within width columns on every line. A '\n' in text
// starts a new line; a word longer than the room stands alone on its line.
[[nodiscard]] std::string help_wrap(const std::string& text, std::size_t width, std::size_t indent = 0);

// Lays out app's help as above. The footer is printed as it is given (wrap
// it with help_wrap).
void help_format_use(CLI::App& app);

// The status of a wrong option or value (sysexits' EX_USAGE): nothing ran.
inline constexpr int help_usage_status = 64;
// help_parse's result for a command line that goes on to run.
inline constexpr int help_parsed = -1;

// Parses the command line into app: help_parsed when the program is to go
// on; otherwise the status to end with, having printed what was asked (0
// after --help or --version) or, for a wrong option or value,
// "PROGRAM: reason" (escaped as printable() does) and "Run 'PROGRAM --help'
// for the <listed>." on stderr (help_usage_status).
[[nodiscard]] int help_parse(CLI::App& app, int argc, const char* const* argv, const char* listed);

// One exit status of a program and what it means.
struct help_status {
    const char* status;   // "0", or several: "129, 130, 143"
    const char* meaning;
};

// "Exit status:" and a line for each status, its meaning wrapped in a
// column of its own: the help's footer.
[[nodiscard]] std::string help_status_footer(std::span<const help_status> statuses);
