// The process-wide error list.
#include "core/error_list.h"

namespace {
error_list the_errors{};
}

const error_list& error_list_get() noexcept { return the_errors; }

std::int32_t error_add(const char* message) noexcept {
    if (!message) {
        the_errors.error_count = 0;
        return 0;
    }
    if (the_errors.error_count == error_slots) message = error_overflow_line;
    char* slot = the_errors.error_lines[the_errors.error_count];
    int n = 0;
    while (n < error_line_chars && message[n] != 0) {
        slot[n] = message[n];
        ++n;
    }
    slot[n] = 0;
    if (the_errors.error_count != error_slots) ++the_errors.error_count;
    return -1;
}
