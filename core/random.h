// The random generator: the only source of chance in the simulation.
// A random_seed is two 16-bit words; random16 steps it in place.
#pragma once

#include <cstdint>

struct random_seed {
    std::uint16_t word[2];  // s[0], s[1]
};
static_assert(sizeof(random_seed) == 4);

// One draw: returns s[1] as it was, shifts it into s[0] and makes a new s[1]
// from it and the old s[0]. The seed (0, 0) stays (0, 0) and always gives 0.
[[nodiscard]] inline std::uint16_t random16(random_seed& s) noexcept {
    const std::uint16_t a = s.word[0];
    const std::uint16_t b = s.word[1];
    s.word[0] = b;
    s.word[1] = static_cast<std::uint16_t>(b ^ (a >> 1) ^ ((a & 1u) ? 0xD028u : 0u));
    return b;
}
