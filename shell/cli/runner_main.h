// The runner's whole program, as main calls it: the console, the options,
// the run, and a status for any exception, which never reaches
// std::terminate.
#pragma once

// Returns the exit status: the run's, 0 after --help or --version, 64 for a
// wrong option or value, 3 when memory ran out before the run could report
// it itself, 70 for an exception nothing expected (with a line on stderr).
[[nodiscard]] int runner_main(int argc, char** argv) noexcept;
