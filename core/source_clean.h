// Source cleaning: strips white space (bytes 9 to 13 and 32) and block
// comments from a text in place, before a script or a simulation file is parsed.
#pragma once

#include <cstdint>

// Rewrites the length bytes of text in place and returns how many remain at
// its start. An unclosed comment runs to the end; "/*/" does not close one;
// a '/' is not looked at again after a '/', so "//*" stays as it is.
// ended_in_comment, when given, is set to whether the text ended inside a
// comment that was never closed (a file cut short there, most likely).
[[nodiscard]] std::uint32_t source_clean(std::uint8_t* text, std::uint32_t length,
                                         bool* ended_in_comment = nullptr) noexcept;

[[nodiscard]] constexpr bool source_white(std::uint8_t c) noexcept { return c == 32 || (c >= 9 && c <= 13); }
