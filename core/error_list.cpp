// The process-wide error list.
#include "core/error_list.h"

#include <cstring>

namespace {
// Keeps the lines in fixed slots, beside a mark that says which of them survive the next keeping
// clear. That clear empties the list through error_add's null form, then moves the marked lines
// down.
error_list the_errors{};
int kept_first = error_slots;  // first kept slot; at or beyond the count: none
}

const error_list& error_list_get() noexcept { return the_errors; }

std::int32_t error_add(const char* message) noexcept {
    if (!message) {
        the_errors.error_count = 0;
        kept_first = error_slots;
        return 0;
    }
    // At 18 lines the count stops rising, so each further add rewrites slot 18.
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

void error_list_restore(const error_list& list) noexcept {
    the_errors = list;
    kept_first = error_slots;
}

void error_keep_from(int first) noexcept { kept_first = first < 0 ? 0 : first; }

void error_clear_keeping() noexcept {
    // Both are read first because the clearing call resets them; the texts themselves stay.
    const int first = kept_first;
    const int count = the_errors.error_count;
    error_add(nullptr);
    if (first >= count) return;
    // With first 2 and count 5, slots 2 to 4 move to 0 to 2 and the count becomes 3.
    for (int k = first; k < count; ++k)
        std::memcpy(the_errors.error_lines[k - first], the_errors.error_lines[k], sizeof the_errors.error_lines[k]);
    the_errors.error_count = static_cast<std::uint8_t>(count - first);
}
