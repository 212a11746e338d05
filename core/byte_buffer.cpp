// The growable byte buffer.
#include "core/byte_buffer.h"

#include <cstring>

#include "core/error_list.h"
#include "core/memory.h"

// Keeps a byte array in one engine block and replaces that block when it fills. Every append goes
// through buffer_push, which may move the data, so a pointer into it must not be held across a
// push. Making a buffer drops its old pointer without releasing it, so release a used one first.
bool buffer_make(byte_buffer& buffer, std::uint32_t capacity) noexcept {
    buffer = byte_buffer{};
    // Growth multiplies the capacity, so a block of 0 would stay at 0. From 2, the second push
    // already grows it to 8.
    if (capacity < 2) capacity = 2;
    auto* block = static_cast<std::uint8_t*>(engine_allocate(capacity));
    if (!block) return false;
    buffer.capacity = capacity;
    buffer.data = block;
    return true;
}

void buffer_release(byte_buffer& buffer) noexcept {
    engine_release(buffer.data);
    buffer = byte_buffer{};
}

std::int32_t buffer_push(byte_buffer& buffer, std::uint8_t byte) noexcept {
    if (buffer.length + 1 >= buffer.capacity) {
        // Growth is refused once the block would pass 4 GiB, like a failed allocation.
        const std::uint64_t grown = static_cast<std::uint64_t>(buffer.capacity) * 4u;
        void* block = grown <= 0xFFFFFFFFu ? engine_allocate(static_cast<std::size_t>(grown)) : nullptr;
        if (!block) return error_add("Attempted file overwrite");
        // Copy before releasing: the old block is the only source of the bytes.
        if (buffer.capacity) std::memcpy(block, buffer.data, buffer.capacity);
        engine_release(buffer.data);
        buffer.data = static_cast<std::uint8_t*>(block);
        buffer.capacity = static_cast<std::uint32_t>(grown);
    }
    buffer.data[buffer.length++] = byte;
    return 0;
}

std::int32_t buffer_append(byte_buffer& buffer, const char* text, std::uint8_t flags) noexcept {
    for (const char* c = text; *c; ++c)
        if (buffer_push(buffer, static_cast<std::uint8_t>(*c)) < 0) return -1;
    if (flags & 1u) {
        if (buffer_push(buffer, 13) < 0) return -1;
        if (buffer_push(buffer, 10) < 0) return -1;
    }
    if (flags & 2u) {
        if (buffer_push(buffer, 9) < 0) return -1;
    }
    return 0;
}
