// The trace's digest of the living beings: FNV-1a 64 over, for each living
// being in slot order, its 30-byte stored block followed by its state byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/sim_group.h"

inline constexpr std::uint64_t fnv_offset_basis = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t fnv_prime = 0x100000001b3ull;

// Continues an FNV-1a 64 hash over length bytes.
[[nodiscard]] std::uint64_t fnv1a_64(std::uint64_t hash, const std::uint8_t* bytes, std::size_t length) noexcept;

[[nodiscard]] std::uint64_t trace_digest(const sim_group& group) noexcept;

// One trace line without its line end: "C N D", D as 16 lower-case hex digits.
[[nodiscard]] std::string trace_line(std::uint64_t cycle, const sim_group& group);
