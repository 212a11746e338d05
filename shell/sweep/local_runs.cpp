// The local runs: children started with posix_spawn, a self-pipe that wakes
// the loop when a child ends or a signal comes, a progress bar.
#include "shell/sweep/local_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "shell/sweep/collect_table.h"
#include "shell/sweep/csv_text.h"
#include "shell/sweep/run_command.h"
#include "shell/sweep/sweep_progress.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

int wake_pipe[2] = {-1, -1};

// Signal handlers only write one byte: the signal's number (SIGCHLD included).
void on_signal(int signal_number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);
    errno = saved;
}

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

struct handlers {
    struct sigaction old[4];
    handlers() {
        if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
        struct sigaction act {};
        act.sa_handler = on_signal;
        act.sa_flags = SA_RESTART;
        sigemptyset(&act.sa_mask);
        ::sigaction(SIGCHLD, &act, &old[3]);
        for (int i = 0; i < 3; ++i) ::sigaction(stop_signals[i], &act, &old[i]);
    }
    ~handlers() {
        for (int i = 0; i < 3; ++i) ::sigaction(stop_signals[i], &old[i], nullptr);
        ::sigaction(SIGCHLD, &old[3], nullptr);
    }
};

struct child {
    std::size_t index;  // into e.runs
    clock_type::time_point started;
    bool resumed;       // went on from its checkpoint
};

std::string last_line_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// Whether a run's statistics end at a row without apes: its last line, the
// beings column of the file's header, is 0.
bool ends_without_apes(const std::string& path, const std::string& last) {
    std::ifstream in(path, std::ios::binary);
    std::string header;
    if (!std::getline(in, header)) return false;
    const int beings = table_column(header, "beings");
    const std::vector<std::string> fields = csv_split(last);
    return beings >= 0 && static_cast<std::size_t>(beings) < fields.size() && fields[beings] == "0";
}

// The runner's last message in its log, with the indented lines under it;
// and the note of a checkpoint written, which is no reason.
struct log_reason {
    std::string reason;
    std::string checkpoint;  // "a checkpoint of cycle N", or empty
};

log_reason reason_in_log(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    log_reason out;
    const std::string prefix = "tarvolen-cli: ", written = ": checkpoint of cycle ";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            const std::size_t at = line.rfind(written);
            if (at != std::string::npos && line.size() > 8 && line.compare(line.size() - 8, 8, " written") == 0)
                out.checkpoint = "a checkpoint of cycle " + line.substr(at + written.size(), line.size() - 8 - at - written.size());
            else
                out.reason = line.substr(prefix.size());
        } else if (!out.reason.empty() && line.compare(0, 2, "  ") == 0) {
            out.reason += "; " + line.substr(2);
        }
    }
    if (out.reason.size() > 400) out.reason = out.reason.substr(0, 400) + "...";
    return out;
}

pid_t start_run(const experiment& e, const experiment_run& run, const std::string& folder, const std::string& runner,
                unsigned threads, run_checkpoint checkpoint, std::string& error) {
    const std::vector<std::string> args = run_arguments(e, run, folder, threads, checkpoint);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(runner.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string log = folder + "/" + run_log_file;

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn_file_actions_addchdir_np(&files, e.folder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A session of its own: the terminal's Ctrl-C reaches this program only,
    // which stops the runs itself; and the kernel's autogroups give each run
    // its own share of a shared machine, as a batch system's tasks get.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failure = ::posix_spawn(&pid, runner.c_str(), &files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (failure != 0) {
        error = "cannot start " + runner + ": " + std::strerror(failure);
        return -1;
    }
    return pid;
}

}  // namespace

unsigned local_cores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1;
}

run_state run_state_after(const experiment_run& run, const std::string& folder, int wait_status, bool signalled,
                          bool stop_when_extinct) {
    run_state state;
    const std::string stats_path = folder + "/" + run_stats_file;
    const std::string last = last_line_of(stats_path);
    if (!last.empty() && last[0] >= '0' && last[0] <= '9') state.cycles_done = std::strtoull(last.c_str(), nullptr, 10);
    const log_reason logged = reason_in_log(folder + "/" + run_log_file);
    const std::string& reason = logged.reason;
    if (WIFEXITED(wait_status)) {
        const int code = WEXITSTATUS(wait_status);
        if (code == 0 && (state.cycles_done == run.cycles || (stop_when_extinct && ends_without_apes(stats_path, last)))) {
            state.status = run_status::done;
        } else if (code == 0) {
            state.status = run_status::failed;
            state.reason = "the statistics end at cycle " + std::to_string(state.cycles_done) + " of " +
                           std::to_string(run.cycles);
        } else if (code == 129 || code == 130 || code == 143) {
            state.status = run_status::stopped;
            state.reason = reason.empty() ? "stopped by a signal" : reason;
            if (!logged.checkpoint.empty()) state.reason += "; " + logged.checkpoint;
        } else {
            state.status = run_status::failed;
            state.reason = reason.empty() ? "the runner ended with status " + std::to_string(code) : reason;
        }
    } else {
        state.status = run_status::stopped;
        state.reason = std::string(signalled ? "stopped" : "ended") + " by signal " +
                       std::to_string(WTERMSIG(wait_status)) + " (" + strsignal(WTERMSIG(wait_status)) + ")";
    }
    return state;
}

local_run_result local_runs(const experiment& e, const sweep_folder& folder, const std::vector<std::size_t>& indices,
                            const local_run_options& options) {
    local_run_result result;
    std::vector<run_state> states(e.runs.size());
    for (std::size_t i = 0; i < e.runs.size(); ++i) states[i] = run_state_read(folder, e.runs[i].id);
    std::vector<std::size_t> queue;
    std::uint64_t cycles_to_do = 0;
    for (std::size_t i : indices) {
        if (states[i].status == run_status::done) {
            ++result.skipped;
        } else {
            queue.push_back(i);
            cycles_to_do += e.runs[i].cycles;
        }
    }

    handlers installed;
    sweep_progress bar;
    progress_begin(bar, queue.size(), cycles_to_do, options.progress);
    std::map<pid_t, child> running;
    std::size_t next = 0;
    int stops = 0;  // stop signals received
    auto last_manifest = clock_type::now();
    bool manifest_due = false;

    auto stop_all = [&](int signal_number) {
        for (const auto& [pid, c] : running) ::kill(-pid, signal_number);
    };

    for (;;) {
        while (stops == 0 && running.size() < options.jobs && next < queue.size()) {
            const std::size_t i = queue[next++];
            const experiment_run& run = e.runs[i];
            const std::string run_folder = run_folder_of(folder, run.id);
            ::mkdir(run_folder.c_str(), 0777);
            ::unlink((run_folder + "/" + run_stats_file).c_str());
            std::string error;
            run_state begun;
            begun.status = run_status::running;
            run_state_write(folder, run.id, begun);
            const std::string checkpoint_path = run_folder + "/" + run_checkpoint_file;
            run_checkpoint checkpoint = run_checkpoint::none;
            if (options.checkpoints && !e.checkpoint_every.empty())
                checkpoint = ::access(checkpoint_path.c_str(), F_OK) == 0 ? run_checkpoint::resume : run_checkpoint::write;
            const pid_t pid = start_run(e, run, run_folder, options.runner, options.threads, checkpoint, error);
            if (pid < 0) {
                states[i] = {run_status::failed, 0, 0, error};
                run_state_write(folder, run.id, states[i]);
                ++result.failed;
                progress_run_ended(bar, run.cycles, true);
                continue;
            }
            states[i] = begun;
            running[pid] = {i, clock_type::now(), checkpoint == run_checkpoint::resume};
        }
        if (running.empty()) break;

        pollfd wake{wake_pipe[0], POLLIN, 0};
        ::poll(&wake, 1, options.progress ? 250 : 1000);
        unsigned char bytes[64];
        ssize_t n;
        while ((n = ::read(wake_pipe[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t k = 0; k < n; ++k) {
                if (bytes[k] == SIGCHLD) continue;
                if (stops++ == 0) {
                    result.signal = bytes[k];
                    progress_clear(bar);
                    std::fprintf(stderr, "tarvolen-sweep: %s: stopping the %zu runs under way; run again to go on\n",
                                 strsignal(bytes[k]), running.size());
                    stop_all(SIGTERM);
                } else if (stops == 2) {
                    stop_all(SIGKILL);
                }
            }
        }
        int wait_status = 0;
        pid_t pid;
        while ((pid = ::waitpid(-1, &wait_status, WNOHANG)) > 0) {
            const auto found = running.find(pid);
            if (found == running.end()) continue;
            const std::size_t i = found->second.index;
            const bool resumed = found->second.resumed;
            const experiment_run& run = e.runs[i];
            const std::string run_folder = run_folder_of(folder, run.id);
            run_state state = run_state_after(run, run_folder, wait_status, stops > 0, e.stop_when_extinct);
            const std::string checkpoint_path = run_folder + "/" + run_checkpoint_file;
            if (resumed && state.status == run_status::failed && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 1) {
                // The checkpoint was refused (damaged, or of a runner that
                // reads another version): the run starts again from its seed.
                ::unlink(checkpoint_path.c_str());
                progress_clear(bar);
                std::fprintf(stderr, "tarvolen-sweep: run %u: %s; it starts again from its seed\n", run.id,
                             state.reason.c_str());
                running.erase(found);
                queue.push_back(i);
                continue;
            }
            if (state.status == run_status::done) ::unlink(checkpoint_path.c_str());
            state.wall_ms = static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - found->second.started)
                    .count());
            running.erase(found);
            run_state_write(folder, run.id, state);
            states[i] = state;
            if (state.status == run_status::done) ++result.done;
            if (state.status == run_status::failed) ++result.failed;
            if (state.status == run_status::stopped) ++result.stopped;
            if (state.status != run_status::stopped)
                progress_run_ended(bar, run.cycles, state.status == run_status::failed);
            if (state.status != run_status::done || options.each) {
                progress_clear(bar);
                std::fprintf(stderr, "tarvolen-sweep: run %u %s after %.2f s%s%s%s\n", run.id,
                             run_status_word(state.status), state.wall_ms / 1000.0,
                             resumed ? ", going on from its checkpoint" : "", state.reason.empty() ? "" : ": ",
                             state.reason.c_str());
            }
            manifest_due = true;
        }
        // The manifest at most once a second while runs go on: it is a view
        // of the status files, which are always up to date.
        if (options.manifest && manifest_due && clock_type::now() - last_manifest > std::chrono::seconds(1)) {
            manifest_write(e, folder, states);
            last_manifest = clock_type::now();
            manifest_due = false;
        }
        if (stops == 0) progress_draw(bar);
    }
    // Runs that never started because of a stop stay as they were.
    if (options.manifest) manifest_write(e, folder, states);
    if (stops == 0) progress_end(bar);
    return result;
}
