// The brain rule exactly as stated, one cell at a time with the ring's modulo
// on every neighbour: what a first implementation would write, kept as the
// baseline the engine's brain step is measured against.
#pragma once

#include <cstdint>

inline void straightforward_step(std::uint8_t* brain, const std::uint16_t triple[3]) {
    std::uint8_t* cur = brain;
    std::uint8_t* prev = brain + 32768;
    const std::int32_t c0 = triple[0], c12 = std::int32_t{triple[1]} + triple[2], c2 = triple[2];
    for (std::uint32_t i = 0; i < 32768; ++i) {
        const std::int32_t sum = cur[(i + 1) & 32767] + cur[(i - 1) & 32767] + cur[(i + 32) & 32767] +
                                 cur[(i - 32) & 32767] + cur[(i + 1024) & 32767] + cur[(i - 1024) & 32767];
        const std::int32_t c = cur[i];
        const std::int32_t p = prev[i];
        prev[i] = static_cast<std::uint8_t>(c);
        cur[i] = static_cast<std::uint8_t>(((c0 * sum + c12 * c - c2 * p) >> 10) & 255);
    }
}
