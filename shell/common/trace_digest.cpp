// The trace's digest of the living beings, and its line.
#include "shell/common/trace_digest.h"

#include <cinttypes>
#include <cstdio>

std::uint64_t fnv1a_64(std::uint64_t hash, const std::uint8_t* bytes, std::size_t length) noexcept {
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= fnv_prime;
    }
    return hash;
}

std::uint64_t trace_digest(const sim_group& group) noexcept {
    std::uint64_t hash = fnv_offset_basis;
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        std::uint8_t block[being_block_bytes + 1];
        being_block_write(group.beings[i], std::span<std::uint8_t, being_block_bytes>(block, being_block_bytes));
        block[being_block_bytes] = group.beings[i].state;
        hash = fnv1a_64(hash, block, sizeof block);
    }
    return hash;
}

std::string trace_line(std::uint64_t cycle, const sim_group& group) {
    char text[64];
    std::snprintf(text, sizeof text, "%" PRIu64 " %" PRIu32 " %016" PRIx64, cycle, group.number_beings,
                  trace_digest(group));
    return text;
}
