// A growable byte array for the writers (simulation file, XML, script image).
// Invariant after every push: length <= capacity - 1 (the last byte of the
// block is never filled before the block is replaced by one 4 times larger).
#pragma once

#include <cstdint>

struct byte_buffer {
    std::uint32_t capacity;  // bytes in the block
    std::uint32_t length;    // bytes in use; the text is not zero-terminated
    std::uint8_t* data;      // owned by the buffer
};

// Makes a buffer with a first block of capacity bytes (at least 2) and length 0.
// Returns false, leaving the buffer empty, when the block is not available.
[[nodiscard]] bool buffer_make(byte_buffer& buffer, std::uint32_t capacity) noexcept;

// Releases the block (an empty buffer is accepted) and empties the buffer.
void buffer_release(byte_buffer& buffer) noexcept;

// Appends one byte, growing the block 4 times when length + 1 = capacity.
// Returns 0, or -1 with "Attempted file overwrite" when growth fails (the
// buffer is then unchanged and still valid).
[[nodiscard]] std::int32_t buffer_push(byte_buffer& buffer, std::uint8_t byte) noexcept;

// Appends the characters of text, then CR LF when flags & 1, then a tab when
// flags & 2. Stops at the first failed push with -1; the bytes before it stay.
[[nodiscard]] std::int32_t buffer_append(byte_buffer& buffer, const char* text, std::uint8_t flags) noexcept;
