// The landscape palette, the two point plotters and the buffer clear.
#include "interface/palette.h"

#include <array>
#include <cstring>

namespace {

// Entries must ascend strictly from index 0 to 255: landscape_palette searches them in one forward
// pass, and blend divides by the gap between neighbours.
struct palette_key {
    std::uint32_t index;
    std::uint8_t red, green, blue;
};

// Heights below 128 are water: black through blues to a pale shallow colour;
// 128 is nearly white; land runs green, near-black, grey, white.
constexpr std::array<palette_key, 8> palette_keys = {{
    {0, 0, 0, 0},
    {110, 43, 70, 120},
    {125, 107, 201, 202},
    {128, 255, 255, 239},
    {136, 88, 169, 79},
    {190, 8, 15, 7},
    {208, 208, 216, 206},
    {255, 255, 255, 255},
}};

// Channels here are already 16-bit and are stored as they stand, without widen.
struct reserved_colour {
    std::uint8_t index;
    std::uint16_t red, green, blue;
};

constexpr std::array<reserved_colour, 4> reserved_colours = {{
    {overlay_colour, 0xCCCC, 0xCCCC, 0xCCCC},
    {ink_colour, 0xEEFF, 0xEEFF, 0},
    {unseen_colour, 0xB33F, 0, 0},
    {seen_colour, 0xEEFF, 0, 0},
}};

// An 8-bit key value in both bytes of a 16-bit one (255 becomes 65535).
constexpr std::uint32_t widen(std::uint8_t v) noexcept { return v * 257u; }

constexpr std::uint16_t blend(std::uint8_t a_value, std::uint8_t b_value, std::uint32_t a, std::uint32_t b,
                              std::uint32_t i) noexcept {
    // Needs a <= i <= b and a < b, or the unsigned differences wrap. Entry 132 lies halfway
    // between keys 128 and 136, so its red is (65535 * 4 + 22616 * 4) / 8 = 44075, the fraction
    // dropped.
    return static_cast<std::uint16_t>((widen(a_value) * (b - i) + widen(b_value) * (i - a)) / (b - a));
}

}  // namespace

void landscape_palette(std::uint16_t out[768]) noexcept {
    std::size_t key = 0;
    // Stops at 254 because at 255 the key search would step onto the last key and read one past
    // the table.
    for (std::uint32_t i = 0; i < 255; ++i) {
        while (palette_keys[key + 1].index <= i) ++key;
        const palette_key& a = palette_keys[key];
        const palette_key& b = palette_keys[key + 1];
        out[3 * i] = blend(a.red, b.red, a.index, b.index, i);
        out[3 * i + 1] = blend(a.green, b.green, a.index, b.index, i);
        out[3 * i + 2] = blend(a.blue, b.blue, a.index, b.index, i);
    }
    const palette_key& last = palette_keys.back();
    out[3 * 255] = static_cast<std::uint16_t>(widen(last.red));
    out[3 * 255 + 1] = static_cast<std::uint16_t>(widen(last.green));
    out[3 * 255 + 2] = static_cast<std::uint16_t>(widen(last.blue));
    // Runs last, since the interpolation has also filled entries 252 to 255 and these must replace
    // it.
    for (const reserved_colour& r : reserved_colours) {
        out[3 * r.index] = r.red;
        out[3 * r.index + 1] = r.green;
        out[3 * r.index + 2] = r.blue;
    }
}

std::uint8_t plot_ink(std::int32_t x, std::int32_t y, void* terrain) noexcept {
    // The OR acts as an addition while x stays below 512: (3, 2) gives 1027. A larger x would
    // corrupt the row bits.
    static_cast<std::uint8_t*>(terrain)[x | (y << 9)] = ink_colour;
    return 0;
}

std::uint8_t plot_map(std::int32_t x, std::int32_t y, void* pen) noexcept {
    auto* p = static_cast<map_pen*>(pen);
    p->buffer[x | (y << 8)] = p->colour;
    return 0;
}

void clear_buffer(std::uint8_t* area, std::uint32_t byte_count) noexcept {
    // Rounds down to a multiple of 4: a count of 7 clears 4 bytes, one below 4 clears none.
    std::memset(area, 0, static_cast<std::size_t>(byte_count / 4) * 4);
}
