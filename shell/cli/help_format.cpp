// The layout of the runner's --help.
#include "shell/cli/help_format.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace {

// Appends one line of text (no '\n' in it) broken at blanks into lines of
// at most room characters, each line after the first led by indent blanks.
void wrap_line(std::string& out, const std::string& line, std::size_t room, std::size_t indent) {
    std::size_t used = 0;  // characters of text on the output line so far
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::size_t length = end - start;
        if (used != 0 && used + 1 + length > room) {
            out += '\n';
            out.append(indent, ' ');
            used = 0;
        } else if (used != 0) {
            out += ' ';
            ++used;
        }
        out.append(line, start, length);
        used += length;
        at = end;
    }
}

class runner_help final : public CLI::Formatter {
public:
    runner_help() { column_width(help_column); }

    // The value's name alone: "N", not "N:0..4294967295 Excludes: --frames".
    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_type_size() == 0) return {};  // a flag takes no value
        const std::string type = option->get_type_name();
        return " " + type.substr(0, type.find(':'));
    }

    // format_help starts each line after a '\n' in the column itself.
    std::string make_option_desc(const CLI::Option* option) const override {
        return help_wrap(option->get_description(), help_width - help_column);
    }
};

}  // namespace

std::string help_wrap(const std::string& text, std::size_t width, std::size_t indent) {
    const std::size_t room = width > indent ? width - indent : 1;
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find('\n', at);
        wrap_line(out, text.substr(at, end == std::string::npos ? std::string::npos : end - at), room, indent);
        if (end == std::string::npos) break;
        out += '\n';
        out.append(indent, ' ');
        at = end + 1;
    }
    return out;
}

void help_format_use(CLI::App& app) { app.formatter(std::make_shared<runner_help>()); }
