// The layout of the programs' --help.
#include "shell/cli/help_format.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "shell/cli/report.h"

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

// The column the meaning of an exit status starts in.
constexpr std::size_t status_column = 17;

class program_help final : public CLI::Formatter {
public:
    program_help() { column_width(help_column); }

    std::string make_description(const CLI::App* app) const override {
        const std::string text = app->get_description();
        return text.empty() ? text : help_wrap(text, help_width) + "\n";
    }

    // A subcommand's description in the note's column.
    std::string make_subcommand(const CLI::App* sub) const override {
        std::string lead = "  " + sub->get_display_name(true);
        if (lead.size() < help_column) lead.resize(help_column, ' ');
        else lead += "\n" + std::string(help_column, ' ');
        return lead + help_wrap(sub->get_description(), help_width, help_column) + "\n";
    }

    // The value's name alone: "N", not "N:0..4294967295 Excludes: --frames";
    // a positional argument is its name alone.
    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_type_size() == 0 || !option->nonpositional()) return {};  // a flag takes no value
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

void help_format_use(CLI::App& app) { app.formatter(std::make_shared<program_help>()); }

int help_parse(CLI::App& app, int argc, const char* const* argv, const char* listed) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with status 0.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        const std::string& name = app.get_name();
        std::fprintf(stderr, "%s: %s\nRun '%s --help' for the %s.\n", name.c_str(), printable(e.what()).c_str(),
                     name.c_str(), listed);
        return help_usage_status;
    }
    return help_parsed;
}

std::string help_status_footer(std::span<const help_status> statuses) {
    std::string text = "Exit status:";
    for (const help_status& note : statuses) {
        std::string lead = std::string("  ") + note.status;
        lead.resize(status_column, ' ');
        text += "\n" + lead + help_wrap(note.meaning, help_width, status_column);
    }
    return text;
}
