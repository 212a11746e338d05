// The runner program run as a user runs it, in a fresh folder per test: its
// exit status, what it printed, and the files it left.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace fs = std::filesystem;

namespace runner_test {

using program_test::contents;
using program_test::put;
using program_test::run_result;

// The signals that stop a run, with their names in its messages and the
// statuses it then ends with.
struct signal_case {
    int signal;
    const char* name;
    int status;
};
inline constexpr signal_case interrupt_signals[] = {{SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}, {SIGHUP, "SIGHUP", 129}};

class Runner : public program_test::ProgramFolder {
public:
    Runner() : ProgramFolder("tarvolen-cli") {}

    // Runs the program in dir / sub with the arguments (quoted as for sh);
    // its stdout and stderr go to files beside the folder. before, when
    // given, is shell text run first in the same shell (a limit, a trap).
    run_result run(const std::string& arguments, const std::string& sub = ".", const std::string& before = "") {
        const fs::path where = dir / sub;
        fs::create_directories(where);
        const std::string command = "cd '" + where.string() + "' && " + before + " '" TARVOLEN_CLI "' " + arguments + " >'" +
                                    (dir / "stdout.log").string() + "' 2>'" + (dir / "stderr.log").string() +
                                    "' </dev/null";
        const int raw = std::system(command.c_str());
        return collect(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
    }

    // Starts the program in dir with the arguments (split at blanks) without
    // waiting for it; finish() waits and collects what it printed.
    pid_t start(const std::string& arguments) { return start_words(runner_words(arguments)); }

    // Starts the program in dir with the arguments (split at blanks), the
    // descriptors given as its stdout, stderr and descriptor 3 (-1: none),
    // stdin from /dev/null, and the signals in `ignored` ignored as it starts.
    pid_t spawn(const std::string& arguments, int out_fd, int err_fd, int fd3 = -1,
                const std::vector<int>& ignored = {}) {
        return spawn_words(runner_words(arguments), out_fd, err_fd, fd3, ignored);
    }

private:
    static std::vector<std::string> runner_words(const std::string& arguments) {
        std::vector<std::string> words = program_test::words_of(arguments);
        words.insert(words.begin(), TARVOLEN_CLI);
        return words;
    }
};

}  // namespace runner_test

using runner_test::contents;
using runner_test::interrupt_signals;
using runner_test::put;
using runner_test::Runner;
using runner_test::run_result;
