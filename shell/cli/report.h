// Messages of the runner on stderr: one line naming what failed, then the
// lines of the error list that explain it.
#pragma once

#include <string>

struct file_cause;

// "tarvolen-cli: <subject>: <message>", the subject (a file name, mostly)
// with its control characters escaped.
void report(const std::string& subject, const std::string& message);

// text with every control character (below 32, and 127), backslash and byte
// that is no part of a UTF-8 character written as an escape (\n, \t, \r,
// \\, \xHH), so a file name cannot break or forge a line of the runner's
// messages, and is valid UTF-8 wherever it is shown (a chart's title).
[[nodiscard]] std::string printable(const std::string& text);

// The message of an output that could not be written, the same for every
// output: "cannot write the file: <reason>", the reason the system's
// (strerror) or the file step's own ("Not a plain file").
[[nodiscard]] std::string write_failure(const file_cause& cause);

// report(), then each line of the error list indented by two spaces.
void report_with_errors(const std::string& subject, const std::string& message);

// The message of an input that could not be read: "cannot read the file:
// <message> (<reason>)", the failed step's message with the reason the
// system gave (strerror) or the step's own ("Not a plain file (a pipe, a
// device or a socket)", "The file became shorter while it was read").
[[nodiscard]] std::string read_failure(const char* message, const file_cause& cause);

// The line of an exception nothing expected (a fault of the runner):
// "tarvolen-cli: the runner failed: <what>", escaped when there is memory
// left to escape it.
void report_fault(const char* what) noexcept;
