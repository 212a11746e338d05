// The engine's allocation hook. Every block the engine takes (the arena, byte
// buffers, compiled scripts) goes through it, so a test can make it fail.
#pragma once

#include <cstddef>

struct engine_allocator {
    void* (*allocate)(std::size_t bytes);  // returns none on failure
    void (*release)(void* block);          // accepts none
};

// The allocator in use; the default is the C library's (64-byte aligned).
[[nodiscard]] const engine_allocator& engine_alloc() noexcept;

// Replaces the allocator (tests only); none restores the default.
void engine_alloc_set(const engine_allocator* allocator) noexcept;

[[nodiscard]] void* engine_allocate(std::size_t bytes) noexcept;
void engine_release(void* block) noexcept;
