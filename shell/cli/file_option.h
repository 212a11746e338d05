// The runner's options that name a file or a folder: declared in one way, so
// that each refuses an empty name as a wrong value. (An unset variable in a
// script, --open "$WORLD", must not run another world and report success.)
#pragma once

#include <string>

namespace CLI {
class App;
class Option;
}

// Declares the option `name` on app, bound to path, with `kind` as the value's
// name in the help (FILE, DIR, FILE.csv) and help as its note.
CLI::Option* add_file_option(CLI::App& app, const char* name, std::string& path, const char* kind, const char* help);
