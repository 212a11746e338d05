// The experiment tool run as a user runs it, in a fresh folder per test:
// its exit status, what it printed, and the files it left.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace fs = std::filesystem;

namespace sweep_test {

using program_test::contents;
using program_test::put;
using program_test::run_result;

class Sweep : public program_test::ProgramFolder {
public:
    Sweep() : ProgramFolder("tarvolen-sweep") {}

    // Starts a program (words[0]) in dir with the other words as its
    // arguments, without waiting; finish() waits and collects what it printed.
    pid_t start(std::vector<std::string> words) { return start_words(std::move(words)); }

    // tarvolen-sweep with these arguments, in dir, to its end.
    run_result sweep(std::vector<std::string> args) {
        args.insert(args.begin(), TARVOLEN_SWEEP);
        return finish(start(args));
    }

    // The same with the runner named (so the test needs nothing on the PATH).
    run_result sweep_with_runner(std::vector<std::string> args) {
        args.insert(args.end(), {"--runner", TARVOLEN_CLI});
        return sweep(args);
    }
};

}  // namespace sweep_test

using sweep_test::contents;
using sweep_test::put;
using sweep_test::run_result;
using sweep_test::Sweep;
