// Checks for the runner's numeric options.
#include "shell/cli/decimal_option.h"

#include <charconv>
#include <string>

namespace {

// The value of text when it is digits alone (after an optional '-' when
// sign_allowed) within [min, max]; none otherwise. from_chars would take a
// leading '-' for an unsigned type, so the sign is handled here.
bool decimal_within(const std::string& text, bool sign_allowed, std::int64_t min, std::uint64_t max) {
    const bool negative = sign_allowed && !text.empty() && text[0] == '-';
    const char* first = text.data() + (negative ? 1 : 0);
    const char* end = text.data() + text.size();
    if (first == end || *first < '0' || *first > '9') return false;
    std::uint64_t magnitude = 0;
    const auto [stop, error] = std::from_chars(first, end, magnitude);
    if (error != std::errc() || stop != end) return false;
    if (!negative) return magnitude <= max && (min <= 0 || magnitude >= static_cast<std::uint64_t>(min));
    // -magnitude >= min, with min <= 0 and without overflow.
    return min <= 0 && magnitude <= static_cast<std::uint64_t>(-(min + 1)) + 1;
}

}  // namespace

CLI::Validator decimal_up_to(std::uint64_t max) {
    return CLI::Validator(
        [max](std::string& text) -> std::string {
            if (!decimal_within(text, false, 0, max))
                return "a whole number from 0 to " + std::to_string(max) + " is needed, not '" + text + "'";
            return {};
        },
        "0.." + std::to_string(max));
}

CLI::Validator signed_decimal(std::int64_t min, std::int64_t max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            if (max < 0 || !decimal_within(text, true, min, static_cast<std::uint64_t>(max)))
                return "a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                       " is needed, not '" + text + "'";
            return {};
        },
        std::to_string(min) + ".." + std::to_string(max));
}
