// The engine's allocation hook: the C library by default, replaceable in tests.
#include "core/memory.h"

#include <cstdlib>

namespace {

#ifdef _WIN32
// The Windows C runtime has no aligned_alloc; its own aligned pair takes any size.
void* default_allocate(std::size_t bytes) { return _aligned_malloc(bytes == 0 ? 64 : bytes, 64); }

void default_release(void* block) { _aligned_free(block); }
#else
void* default_allocate(std::size_t bytes) {
    // Rounded up to the alignment, as aligned_alloc requires.
    const std::size_t rounded = (bytes + 63u) & ~std::size_t{63};
    return std::aligned_alloc(64, rounded == 0 ? 64 : rounded);
}

void default_release(void* block) { std::free(block); }
#endif

constexpr engine_allocator default_allocator{default_allocate, default_release};
const engine_allocator* current = &default_allocator;

}  // namespace

const engine_allocator& engine_alloc() noexcept { return *current; }

void engine_alloc_set(const engine_allocator* allocator) noexcept {
    current = allocator ? allocator : &default_allocator;
}

void* engine_allocate(std::size_t bytes) noexcept { return current->allocate(bytes); }

void engine_release(void* block) noexcept {
    if (block) current->release(block);
}
