// The check before a run that no output destroys an input or another
// output: paths are compared as the files they reach (through links, hard
// links and other spellings of the same place), not as texts. Then that each
// output can be written where it goes, so no run is computed for nothing.
#include <string>
#include <system_error>
#include <vector>

#include "shell/cli/raw_dump.h"
#include "shell/cli/report.h"
#include "shell/cli/runner.h"
#include "shell/cli/staged_file.h"
#include "shell/common/file_access.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* dump_option = "--dump-raw";

// A file the run reads or writes, as the option that names it.
struct named_path {
    const char* option;
    std::string path;
    bool output;
};

// Where a path leads: the end of its links, and whether something is there.
struct place {
    fs::path end;
    bool exists;
};

place place_of(const std::string& path) {
    std::string end;
    (void)file_link_end(path, end);  // a loop is refused when it is written
    std::error_code failure;
    const fs::path at = file_path_of(end.empty() ? std::string(".") : end);
    const bool exists = fs::exists(at, failure);
    return {exists ? at : fs::weakly_canonical(fs::absolute(at, failure), failure), exists};
}

// The same file: two that exist are the same one on disk; two that do not
// yet exist will be made at the same place. (One that exists and one that
// does not cannot be the same.)
bool same_place(const place& a, const place& b) {
    if (a.exists != b.exists) return false;
    std::error_code failure;
    if (a.exists) return fs::equivalent(a.end, b.end, failure);
    return !a.end.empty() && a.end == b.end;
}

place folder_of(const place& p) {
    const fs::path folder = p.end.has_parent_path() ? p.end.parent_path() : fs::path(".");
    return place_of(file_text_of(folder));
}

// A run resumed from its own checkpoint writes the next one over it: the
// checkpoint is read whole before anything runs.
bool checkpoint_pair(const named_path& a, const named_path& b) {
    const std::string resume = "--resume", checkpoint = "--checkpoint";
    return (a.option == resume && b.option == checkpoint) || (a.option == checkpoint && b.option == resume);
}

int refuse(const named_path& later, const named_path& earlier, const char* why) {
    report(std::string(later.option) + " " + later.path,
           std::string(why) + " " + earlier.option + " " + printable(earlier.path) + "; nothing was run");
    return exit_output_failed;
}

// The dump replaces its whole folder: nothing else may lie in it.
int check_dump(const runner_options& options, const std::vector<const named_path*>& given,
               const std::vector<place>& places) {
    std::string target;
    if (const std::string refusal = raw_dump_refusal(options.dump_dir, target); !refusal.empty()) {
        report(options.dump_dir, refusal + "; nothing was run");
        return exit_output_failed;
    }
    const place dump = place_of(options.dump_dir);
    const place brains = place_of(file_text_of(dump.end / "brains"));
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i]->option == dump_option) continue;  // the folder itself
        const place folder = folder_of(places[i]);
        if (same_place(folder, dump) || same_place(folder, brains)) {
            return refuse(*given[i], {dump_option, options.dump_dir, true}, "lies in the folder of");
        }
    }
    return exit_success;
}

}  // namespace

int runner_check_paths(const runner_options& options, runner_state&) {
    const named_path named[] = {
        {"--resume", options.checkpoint.resume_path, false},
        {"--open", options.open_path, false},
        {"--script", options.script_path, false},
        {"--trace", options.trace_path, true},
        {"--stats", options.stats_path, true},
        {"--plot", options.plot_path, true},
        {"--save", options.save_path, true},
        {"--xml", options.xml_path, true},
        {dump_option, options.dump_dir, true},
        {"--map-png", options.frames.map_png, true},
        {"--terrain-png", options.frames.terrain_png, true},
        {"--checkpoint", options.checkpoint.path, true},
    };
    std::vector<const named_path*> given;
    std::vector<place> places;
    for (const named_path& n : named) {
        if (n.path.empty()) continue;
        given.push_back(&n);
        places.push_back(place_of(n.path));
    }
    // Inputs may share a file; an output may share none.
    for (std::size_t j = 0; j < given.size(); ++j)
        for (std::size_t i = 0; i < j; ++i)
            if ((given[i]->output || given[j]->output) && same_place(places[i], places[j]) &&
                !checkpoint_pair(*given[i], *given[j]))
                return refuse(*given[j], *given[i], "is the same file as");

    if (!options.dump_dir.empty())
        if (const int status = check_dump(options, given, places); status != exit_success) return status;

    // Every output is a stream of the program, a plain file or a new name,
    // in a folder the run may write in.
    for (const named_path* n : given) {
        if (!n->output || n->option == dump_option) continue;
        if (const std::string refusal = output_refusal(n->path); !refusal.empty()) {
            report(n->path, "cannot write the file: " + refusal + "; nothing was run");
            return exit_output_failed;
        }
    }
    return exit_success;
}
