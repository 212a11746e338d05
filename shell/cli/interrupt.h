// Interrupts of a run: SIGINT, SIGTERM and SIGHUP (where the platform has
// it). The first asks the run to stop after the cycle or frame under way (or,
// while the outputs are written, to end once they are); the run then writes
// its outputs and ends with interrupt_status. A second, of any of them, ends
// the program at once with its own status, after removing every temporary
// file and folder that exists (shell/common/temp_files.h), so no target is
// damaged and nothing is left beside it. A signal ignored when the program
// started (nohup, a background job of a script) stays ignored. SIGPIPE is
// ignored during the run: a write into a pipe without a reader fails instead
// of ending the program.
#pragma once

// Installs the handlers. Called once, before the run.
void interrupt_watch() noexcept;

// Puts the handlers the program started with back.
void interrupt_unwatch() noexcept;

// The signal of the first interrupt, 0 while there was none.
[[nodiscard]] int interrupt_signal() noexcept;

// "SIGINT", "SIGTERM", "SIGHUP", or "a signal".
[[nodiscard]] const char* interrupt_name(int signal) noexcept;

// The usual exit status of a program ended by signal: 128 + its number.
[[nodiscard]] constexpr int interrupt_status(int signal) noexcept { return 128 + signal; }
