// Messages of the runner on stderr.
#include "shell/cli/report.h"

#include <cstdio>
#include <cstring>

#include "core/error_list.h"
#include "shell/common/file_access.h"

namespace {

// The well-formed UTF-8 characters of 2 to 4 bytes, by their first byte: the
// length and the range of the second byte (the bytes after it are all 80 to
// BF). So no overlong form, no surrogate, nothing above U+10FFFF.
struct utf8_lead {
    unsigned char first, last;  // the first bytes of this row
    std::size_t length;
    unsigned char low, high;    // the second byte's range
};
constexpr utf8_lead utf8_leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// The length of the well-formed UTF-8 character at text[at], 0 when the
// bytes there are none.
std::size_t utf8_length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (const utf8_lead& lead : utf8_leads) {
        if (byte(at) < lead.first || byte(at) > lead.last) continue;
        if (at + lead.length > text.size() || byte(at + 1) < lead.low || byte(at + 1) > lead.high) return 0;
        for (std::size_t i = 2; i < lead.length; ++i)
            if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
        return lead.length;
    }
    return 0;
}

void append_escape(std::string& out, unsigned char c) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
}

}  // namespace

std::string printable(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 128) {
            // A whole character passes; a byte of no character is escaped.
            if (const std::size_t length = utf8_length(text, at)) {
                out.append(text, at, length);
                at += length;
            } else {
                append_escape(out, c);
                ++at;
            }
            continue;
        }
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else if (c < 32 || c == 127) append_escape(out, c);
        else out += static_cast<char>(c);
        ++at;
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

std::string read_failure(const char* message, const file_cause& cause) {
    std::string text = std::string("cannot read the file: ") + message;
    if (cause.system_error != 0) text += std::string(" (") + std::strerror(cause.system_error) + ")";
    else if (cause.own) text += std::string(" (") + cause.own + ")";
    return text;
}

void report_fault(const char* what) noexcept {
    try {
        std::fprintf(stderr, "tarvolen-cli: the runner failed: %s\n", printable(what).c_str());
    } catch (...) {
        std::fputs("tarvolen-cli: the runner failed\n", stderr);
    }
}
