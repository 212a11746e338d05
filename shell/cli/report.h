// Messages of the runner on stderr: one line naming what failed, then the
// lines of the error list that explain it.
#pragma once

#include <string>

struct file_cause;

// "tarvolen-cli: <subject>: <message>", the subject (a file name, mostly)
// with its control characters escaped.
void report(const std::string& subject, const std::string& message);

// text with every control character (below 32, and 127) and backslash
// written as an escape (\n, \t, \r, \\, \xHH), so a file name cannot break
// or forge a line of the runner's messages.
[[nodiscard]] std::string printable(const std::string& text);

// The message of an output that could not be written, the same for every
// output: "cannot write the file: <reason>", the reason the system's
// (strerror) or the file step's own ("Not a plain file").
[[nodiscard]] std::string write_failure(const file_cause& cause);

// report(), then each line of the error list indented by two spaces.
void report_with_errors(const std::string& subject, const std::string& message);

// The text of a failed file step: the step's message, with the system's
// reason in brackets when there is one ("Invalid file handle (No such file
// or directory)"). reason is the errno the step left, 0 for none.
[[nodiscard]] std::string failure_text(const char* message, int reason);
