// The runner's file and folder options.
#include "shell/cli/file_option.h"

#include <CLI/CLI.hpp>

CLI::Option* add_file_option(CLI::App& app, const char* name, std::string& path, const char* kind, const char* help) {
    const CLI::Validator named(
        [](std::string& text) -> std::string { return text.empty() ? "a name is needed, not an empty one" : ""; },
        "");
    return app.add_option(name, path, help)->type_name(kind)->check(named);
}
