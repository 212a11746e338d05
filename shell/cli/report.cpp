// Messages of the runner on stderr.
#include "shell/cli/report.h"

#include <cstdio>
#include <cstring>

#include "core/error_list.h"
#include "shell/common/file_access.h"

// Builds the runner's failure texts and prints them on stderr. Only the subject passes through
// printable; the message goes out as the caller gave it. write_failure and failure_text print
// nothing themselves: they make strings that callers hand to report.
std::string printable(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        // Without the cast a signed char such as 0xC3 would be -61, pass the c < 32 test and be
        // escaped, which would break UTF-8 names.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else if (c < 32 || c == 127) {
            // Backslash, x, two digits and the closing zero fill the five bytes: byte 27 becomes
            // \x1b.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

void report(const std::string& subject, const std::string& message) {
    std::fprintf(stderr, "tarvolen-cli: %s: %s\n", printable(subject).c_str(), message.c_str());
}

std::string write_failure(const file_cause& cause) {
    std::string text = "cannot write the file";
    // The system's reason wins; cause.own counts only when system_error is 0, and with neither the
    // text ends without a reason.
    if (cause.system_error != 0) text += std::string(": ") + std::strerror(cause.system_error);
    else if (cause.own) text += std::string(": ") + cause.own;
    return text;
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
