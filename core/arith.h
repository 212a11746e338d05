// Exact 32-bit integer rules of the simulation, in one place.
// Signed arithmetic wraps modulo 2^32; right shifts of signed values floor;
// divisions truncate towards zero. Use these wherever a rule says so.
#pragma once

#include <cstdint>

// a + b, a - b, a * b and -a modulo 2^32 (done in unsigned, then converted).
[[nodiscard]] constexpr std::int32_t wrap_add(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
[[nodiscard]] constexpr std::int32_t wrap_sub(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
[[nodiscard]] constexpr std::int32_t wrap_mul(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
[[nodiscard]] constexpr std::int32_t wrap_neg(std::int32_t a) noexcept {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

// a << s modulo 2^32, s from 0 to 31 (a left shift of a negative value is
// well defined in C++20, but the unsigned form keeps the intent plain).
[[nodiscard]] constexpr std::int32_t wrap_shl(std::int32_t a, unsigned s) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (s & 31u));
}

// floor(a / 2^s), s from 0 to 31: C++20 defines >> on negative values as arithmetic.
[[nodiscard]] constexpr std::int32_t floor_shift(std::int32_t a, unsigned s) noexcept {
    return a >> (s & 31u);
}

// a / b truncated towards zero; b must not be 0. INT32_MIN / -1 gives INT32_MIN
// (the wrapped quotient) instead of faulting.
[[nodiscard]] constexpr std::int32_t trunc_div(std::int32_t a, std::int32_t b) noexcept {
    if (b == -1) return wrap_neg(a);
    return a / b;
}

// The remainder of trunc_div, with the sign of a; INT32_MIN % -1 gives 0.
[[nodiscard]] constexpr std::int32_t trunc_rem(std::int32_t a, std::int32_t b) noexcept {
    if (b == -1) return 0;
    return a % b;
}
