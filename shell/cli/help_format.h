// The layout of the runner's --help for a reader on an 80-column terminal:
// each option with the name of its value alone (no inner ranges or the
// parser's own remarks, which its note says in words), and every note
// broken at blanks so that it stays in its column.
#pragma once

#include <cstddef>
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
