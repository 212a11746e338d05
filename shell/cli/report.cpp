// Messages of the runner on stderr.
#include "shell/cli/report.h"

#include <cstdio>
#include <cstring>

#include "core/error_list.h"

void report(const std::string& subject, const std::string& message) {
    std::fprintf(stderr, "tarvolen-cli: %s: %s\n", subject.c_str(), message.c_str());
}

void report_with_errors(const std::string& subject, const std::string& message) {
    report(subject, message);
    const error_list& errors = error_list_get();
    for (int i = 0; i < errors.error_count; ++i) std::fprintf(stderr, "  %s\n", errors.error_lines[i]);
    // A full list has the overflow line in its last slot once more lines came.
    if (errors.error_count == error_slots && errors.error_lines[error_slots][0] != 0)
        std::fprintf(stderr, "  %s\n", errors.error_lines[error_slots]);
}

std::string failure_text(const char* message, int reason) {
    std::string text = message;
    if (reason != 0) text += std::string(" (") + std::strerror(reason) + ")";
    return text;
}
