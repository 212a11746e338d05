// The integer line walker.
#include "core/line_walk.h"

namespace {

std::int32_t sign_of(std::int32_t v) noexcept { return (v > 0) - (v < 0); }

// |v| as unsigned, so the most negative value has a magnitude too.
std::uint32_t magnitude(std::int32_t v) noexcept {
    return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

}  // namespace

bool line_walk(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, const point_visitor& visitor) noexcept {
    if (visitor.callback(x, y, visitor.context)) return true;
    if (dx == 0 && dy == 0) return false;
    const std::uint32_t adx = magnitude(dx);
    const std::uint32_t ady = magnitude(dy);
    const std::int32_t sx = sign_of(dx);
    const std::int32_t sy = sign_of(dy);
    // Coordinates step in unsigned so a walk across the 32-bit range wraps
    // instead of overflowing; the visitor sees the same values as signed.
    std::uint32_t ux = static_cast<std::uint32_t>(x);
    std::uint32_t uy = static_cast<std::uint32_t>(y);
    if (adx >= ady) {
        std::uint32_t err = adx >> 1;
        for (std::uint32_t n = 0; n < adx; ++n) {
            err += ady;
            if (err >= adx) {
                err -= adx;
                uy += static_cast<std::uint32_t>(sy);
            }
            ux += static_cast<std::uint32_t>(sx);
            if (visitor.callback(static_cast<std::int32_t>(ux), static_cast<std::int32_t>(uy), visitor.context)) return true;
        }
    } else {
        std::uint32_t err = ady >> 1;
        for (std::uint32_t n = 0; n < ady; ++n) {
            err += adx;
            if (err >= ady) {
                err -= ady;
                ux += static_cast<std::uint32_t>(sx);
            }
            uy += static_cast<std::uint32_t>(sy);
            if (visitor.callback(static_cast<std::int32_t>(ux), static_cast<std::int32_t>(uy), visitor.context)) return true;
        }
    }
    return false;
}
