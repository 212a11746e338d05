// Messages of the runner on stderr: one line naming what failed, then the
// lines of the error list that explain it.
#pragma once

#include <string>

// "tarvolen-cli: <subject>: <message>".
void report(const std::string& subject, const std::string& message);

// report(), then each line of the error list indented by two spaces.
void report_with_errors(const std::string& subject, const std::string& message);

// The text of a failed file step: the step's message, with the system's
// reason in brackets when there is one ("Invalid file handle (No such file
// or directory)"). reason is the errno the step left, 0 for none.
[[nodiscard]] std::string failure_text(const char* message, int reason);
