// The commands of tarvolen-sweep.
#include "shell/sweep/sweep_commands.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shell/sweep/collect_table.h"
#include "shell/sweep/experiment.h"
#include "shell/sweep/local_runs.h"
#include "shell/sweep/run_folder.h"
#include "shell/sweep/slurm_scripts.h"
#include "shell/sweep/sweep_plot.h"

extern char** environ;

namespace {

void say(const std::string& text) { std::fprintf(stderr, "tarvolen-sweep: %s\n", text.c_str()); }

std::string folder_for(const sweep_options& o, const experiment& e) { return o.dir.empty() ? e.name : o.dir; }

bool executable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string this_program() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

// A program by name: beside this one, in the build tree's layout, or on the PATH.
std::string find_program(const std::string& name, const std::string& build_folder) {
    const std::string self = this_program();
    if (!self.empty()) {
        const std::filesystem::path here = std::filesystem::path(self).parent_path();
        for (const auto& candidate : {here / name, here / ".." / build_folder / name})
            if (executable(candidate.string())) return candidate.lexically_normal().string();
    }
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (!folder.empty() && executable(folder + "/" + name))
            return std::filesystem::absolute(folder + "/" + name).lexically_normal().string();
    }
    return {};
}

bool runner_of(const sweep_options& o, std::string& runner) {
    if (!o.runner.empty()) {
        if (!executable(o.runner)) {
            say(o.runner + ": is not a program that can be run");
            return false;
        }
        runner = std::filesystem::absolute(o.runner).lexically_normal().string();
        return true;
    }
    runner = find_program("tarvolen-cli", "cli");
    if (runner.empty()) say("cannot find tarvolen-cli beside this program or on the PATH: give --runner");
    return !runner.empty();
}

bool load(const sweep_options& o, experiment& e) {
    std::string error;
    if (experiment_read(o.experiment_path, e, error)) return true;
    say(error);
    return false;
}

int exit_for_signal(int signal_number) { return 128 + signal_number; }

std::vector<run_state> states_of(const experiment& e, const sweep_folder& folder) {
    std::vector<run_state> states;
    for (const experiment_run& r : e.runs) states.push_back(run_state_read(folder, r.id));
    return states;
}

// Reads the experiment and opens its folder, which must hold its results.
bool open_results(const sweep_options& o, experiment& e, sweep_folder& folder) {
    std::string error;
    if (!load(o, e)) return false;
    if (sweep_folder_open(e, folder_for(o, e), folder, error)) return true;
    say(error);
    return false;
}

// The same, and the statistics of the runs that are done.
bool gather(const sweep_options& o, experiment& e, sweep_folder& folder, collected& c) {
    std::string error;
    if (!open_results(o, e, folder)) return false;
    if (table_gather(e, folder, c, error)) return true;
    say(error);
    return false;
}

// Starts a program from its argument list (no shell) and reads what it
// writes on stdout. Returns its wait status, or -1 when it cannot start.
int run_capturing(const std::vector<std::string>& args, std::string& out) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipe_ends[1], 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failure = ::posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(pipe_ends[1]);
    if (failure != 0) {
        ::close(pipe_ends[0]);
        errno = failure;
        return -1;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// True when the runner keeps checkpoints (its --help names --checkpoint):
// runs then go on from theirs after a stop or a crash.
bool runner_keeps_checkpoints(const std::string& runner) {
    std::string help;
    const int status = run_capturing({runner, "--help"}, help);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           help.find("--checkpoint-every") != std::string::npos && help.find("--resume") != std::string::npos;
}

// Submits a script with sbatch; the job's number, or empty.
std::string submit(std::vector<std::string> args) {
    std::string out;
    const int status = run_capturing(args, out);
    if (status < 0) {
        say("cannot start sbatch: " + std::string(std::strerror(errno)));
        return {};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        say("sbatch refused " + args.back() + " (its message is above)");
        return {};
    }
    const std::string id = out.substr(0, out.find_first_of(";\n"));
    if (id.empty() || !std::all_of(id.begin(), id.end(), ::isdigit)) {
        say("sbatch answered '" + out + "', not a job number");
        return {};
    }
    return id;
}

}  // namespace

int sweep_run(const sweep_options& o) {
    experiment e;
    std::string runner, error;
    if (!load(o, e) || !runner_of(o, runner)) return sweep_exit_refused;
    sweep_folder folder;
    if (!sweep_folder_claim(e, folder_for(o, e), folder, error)) {
        say(error);
        return sweep_exit_refused;
    }
    std::vector<std::size_t> all(e.runs.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    local_run_options options;
    options.runner = runner;
    options.jobs = o.jobs ? o.jobs : local_cores();
    options.progress = ::isatty(2);
    options.checkpoints = runner_keeps_checkpoints(runner);
    const local_run_result r = local_runs(e, folder, all, options);
    std::string summary = e.name + ": " + std::to_string(e.runs.size()) + " runs: " +
                          std::to_string(r.done + r.skipped) + " done";
    if (r.skipped) summary += " (" + std::to_string(r.skipped) + " before)";
    if (r.failed) summary += ", " + std::to_string(r.failed) + " failed";
    if (r.stopped) summary += ", " + std::to_string(r.stopped) + " stopped";
    const std::size_t left = e.runs.size() - r.done - r.skipped - r.failed - r.stopped;
    if (left) summary += ", " + std::to_string(left) + " to do";
    say(summary + "; manifest " + folder.root + "/manifest.csv");
    if (r.signal) return exit_for_signal(r.signal);
    return r.failed ? sweep_exit_runs_failed : sweep_exit_done;
}

int sweep_task(const sweep_options& o) {
    experiment e;
    std::string runner;
    sweep_folder folder;
    if (!open_results(o, e, folder) || !runner_of(o, runner)) return sweep_exit_refused;
    std::vector<std::size_t> chunk;
    for (std::size_t i = o.task * o.runs_per_task; i < e.runs.size() && i < (o.task + 1) * o.runs_per_task; ++i)
        chunk.push_back(i);
    if (chunk.empty()) {
        say("task " + std::to_string(o.task) + " has no runs");
        return sweep_exit_refused;
    }
    local_run_options options;
    options.runner = runner;
    options.jobs = o.jobs ? o.jobs : 1;
    options.threads = o.threads;
    options.each = true;
    options.manifest = false;
    options.checkpoints = runner_keeps_checkpoints(runner);
    const local_run_result r = local_runs(e, folder, chunk, options);
    say("task " + std::to_string(o.task) + ": runs " + std::to_string(e.runs[chunk.front()].id) + " to " +
        std::to_string(e.runs[chunk.back()].id) + ": " + std::to_string(r.done) + " made, " +
        std::to_string(r.skipped) + " done before, " + std::to_string(r.failed) + " failed");
    // A failed run is recorded with its reason and is the experiment's
    // result, not the task's failure: the merge job still runs and says so.
    return r.signal ? exit_for_signal(r.signal) : sweep_exit_done;
}

int sweep_slurm(const sweep_options& o) {
    experiment e;
    std::string error;
    slurm_settings s;
    if (!load(o, e) || !runner_of(o, s.runner)) return sweep_exit_refused;
    s.sweep = this_program();
    s.experiment = std::filesystem::absolute(o.experiment_path).lexically_normal().string();
    s.cpus_per_task = o.cpus_per_task;
    s.runs_per_task = o.runs_per_task;
    s.partition = o.partition;
    s.time_limit = o.time_limit;
    for (const std::string* value : {&s.partition, &s.time_limit})
        if (!slurm_path_plain(*value, error)) {
            say("--partition and --time take no spaces, quotes, '%', '#' or '\\'");
            return sweep_exit_refused;
        }
    sweep_folder folder;
    if (o.dry_run) {
        s.dir = std::filesystem::absolute(folder_for(o, e)).lexically_normal().string();
    } else {
        if (!sweep_folder_claim(e, folder_for(o, e), folder, error)) {
            say(error);
            return sweep_exit_refused;
        }
        s.dir = folder.root;
    }
    if (!slurm_path_plain(s.dir, error)) {
        say(error);
        return sweep_exit_refused;
    }
    const std::string array = slurm_array_script(e, s), merge = slurm_merge_script(e, s);
    const std::string array_path = s.dir + "/slurm/array.sbatch", merge_path = s.dir + "/slurm/merge.sbatch";
    if (o.dry_run) {
        std::printf("# %s\n%s\n# %s\n%s\n", array_path.c_str(), array.c_str(), merge_path.c_str(), merge.c_str());
        std::printf("J=$(sbatch --parsable %s)\nsbatch --parsable --dependency=afterok:$J %s\n",
                    shell_quote(array_path).c_str(), shell_quote(merge_path).c_str());
        return sweep_exit_done;
    }
    std::error_code ec;
    std::filesystem::create_directories(s.dir + "/slurm", ec);
    if (ec || !file_put(array_path, array, error) || !file_put(merge_path, merge, error)) {
        say(ec ? s.dir + "/slurm: cannot make the folder: " + ec.message() : error);
        return sweep_exit_output_failed;
    }
    const std::string job = submit({"sbatch", "--parsable", array_path});
    if (job.empty()) return sweep_exit_refused;
    const std::string merge_job = submit({"sbatch", "--parsable", "--dependency=afterok:" + job, merge_path});
    if (merge_job.empty()) return sweep_exit_refused;
    std::printf("%s %s\n", job.c_str(), merge_job.c_str());
    say(e.name + ": array job " + job + " (" + std::to_string(slurm_tasks(e, s)) + " tasks, " +
        std::to_string(e.runs.size()) + " runs) and merge job " + merge_job + " submitted; " +
        "'tarvolen-sweep status' says how far they are");
    return sweep_exit_done;
}

int sweep_status(const sweep_options& o) {
    experiment e;
    sweep_folder folder;
    if (!open_results(o, e, folder)) return sweep_exit_refused;
    const std::vector<run_state> states = states_of(e, folder);
    std::size_t counts[5] = {};
    std::uint64_t cycles = 0, cycles_done = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        ++counts[static_cast<int>(states[i].status)];
        cycles += e.runs[i].cycles;
        if (states[i].status == run_status::done) cycles_done += e.runs[i].cycles;
    }
    if (!manifest_write(e, folder, states)) say(folder.root + "/manifest.csv: cannot be written");
    std::printf("%s: %zu runs: %zu done, %zu running, %zu failed, %zu stopped, %zu to do (%.0f%% of the cycles)\n",
                e.name.c_str(), e.runs.size(), counts[2], counts[1], counts[3], counts[4], counts[0],
                cycles ? 100.0 * cycles_done / cycles : 100.0);
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].status == run_status::failed || states[i].status == run_status::stopped)
            std::printf("run %u %s: %s\n", e.runs[i].id, run_status_word(states[i].status), states[i].reason.c_str());
    return sweep_exit_done;
}

int sweep_collect(const sweep_options& o) {
    experiment e;
    sweep_folder folder;
    collected c;
    std::string error;
    if (!gather(o, e, folder, c)) return sweep_exit_refused;
    if (!c.missing.empty()) {
        for (const std::string& m : c.missing) say(m + " is not done");
        if (!o.partial || c.runs.empty()) {
            say(std::to_string(c.missing.size()) + " of " + std::to_string(e.runs.size()) +
                " runs are not done: no table written (--partial writes the others)");
            return sweep_exit_not_done;
        }
    }
    const std::string text = table_text(e, c);
    if (o.output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? sweep_exit_done : sweep_exit_output_failed;
    }
    const std::string path = o.output.empty() ? folder.root + "/table.csv" : o.output;
    if (!file_put(path, text, error)) {
        say(error);
        return sweep_exit_output_failed;
    }
    say(e.name + ": " + std::to_string(c.runs.size()) + " runs in " + path);
    return c.missing.empty() ? sweep_exit_done : sweep_exit_not_done;
}

int sweep_plot(const sweep_options& o) {
    experiment e;
    sweep_folder folder;
    collected c;
    std::string error;
    if (!gather(o, e, folder, c)) return sweep_exit_refused;
    if (!c.missing.empty() && (!o.partial || c.runs.empty())) {
        say(std::to_string(c.missing.size()) + " of " + std::to_string(e.runs.size()) +
            " runs are not done: no chart drawn (--partial draws the others)");
        return sweep_exit_not_done;
    }
    const std::string path = o.output.empty() ? folder.root + "/chart.png" : o.output;
    if (!sweep_plot_write(e, c, o.by, path, error)) {
        say(error);
        return sweep_exit_output_failed;
    }
    say(e.name + ": chart of " + std::to_string(c.runs.size()) + " runs in " + path);
    return sweep_exit_done;
}
