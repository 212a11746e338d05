// draw_text: the vector font's characters plotted stroke by stroke.
#include "interface/font.h"

void draw_text(const char* text, std::int32_t x, std::int32_t y, const point_visitor& visitor) noexcept {
    std::int32_t left = x;
    for (const char* p = text; static_cast<std::uint8_t>(*p) >= 32; ++p, left += glyph_advance) {
        const std::uint8_t c = static_cast<std::uint8_t>(*p);
        if (c >= 128) continue;  // outside the font: a blank
        const std::uint16_t mask = glyph_segments[glyph_index[c - 32]];
        for (int bit = 15; bit >= 0; --bit) {
            if (!(mask & (1u << bit))) continue;
            const font_segment& s = font_segments[static_cast<std::size_t>(bit)];
            for (std::uint8_t k = 0; k < s.count; ++k)
                visitor.callback(left + s.pixel[k][0], y + s.pixel[k][1], visitor.context);
        }
    }
}
