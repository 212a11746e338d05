// The process-wide error list: short lines from anywhere in the system, shown
// over the terrain view. A function that finds a problem adds one line and
// returns -1 (the result of error_add), which its callers pass on.
#pragma once

#include <cstdint>

inline constexpr int error_slots = 18;        // message slots 0..17
inline constexpr int error_line_chars = 30;   // characters kept per line
inline constexpr const char* error_overflow_line = " ** Maximum errors reached **";

struct error_list {
    std::uint8_t error_count;                                // 0..18
    char error_lines[error_slots + 1][error_line_chars + 1];  // slot 18: the overflow line
};

// Adds a line (cut to 30 characters; the overflow line once 18 are held) and
// returns -1. With none, clears the count (the texts stay) and returns 0.
std::int32_t error_add(const char* message) noexcept;

[[nodiscard]] const error_list& error_list_get() noexcept;

// Puts back a list taken with error_list_get (a saved world's), the count
// and every slot's text; forgets the kept mark.
void error_list_restore(const error_list& list) noexcept;

// Marks the lines from slot `first` to the last one held as kept: the next
// error_clear_keeping leaves exactly those in the list, moved to its first
// slots. A file's warnings are found before the world it describes is set up,
// and setting that world up clears the list. A `first` at or beyond the count
// keeps nothing. Any clearing forgets the mark.
void error_keep_from(int first) noexcept;

// Clears the list but for the lines marked kept, and forgets the mark.
void error_clear_keeping() noexcept;
