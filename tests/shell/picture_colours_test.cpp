// The views' pictures through the palette: both pixel orders hold the
// palette's colours, and the banded conversion on the pool writes every
// pixel of any size of picture, and nothing between the rows, on any number
// of threads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/worker_pool.h"
#include "interface/palette.h"
#include "shell/common/picture_colours.h"

namespace {

TEST(PictureColours, BothOrdersHoldThePalettesHighBytes) {
    std::uint16_t palette[768];
    landscape_palette(palette);
    std::uint32_t xrgb[256], rgba[256];
    picture_colours(colour_order::xrgb, xrgb);
    picture_colours(colour_order::rgba, rgba);
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t r = palette[3 * i] >> 8, g = palette[3 * i + 1] >> 8, b = palette[3 * i + 2] >> 8;
        EXPECT_EQ(xrgb[i], (r << 16) | (g << 8) | b) << i;
        std::uint8_t bytes[4];
        std::memcpy(bytes, &rgba[i], 4);
        // The page reads the words as bytes: R, G, B, then opaque alpha.
        EXPECT_EQ(bytes[0], r) << i;
        EXPECT_EQ(bytes[1], g) << i;
        EXPECT_EQ(bytes[2], b) << i;
        EXPECT_EQ(bytes[3], 255) << i;
    }
}

TEST(PictureColours, ConvertsEveryPixelOfAnySizeOnAnyThreads) {
    std::uint32_t colours[256];
    for (std::uint32_t i = 0; i < 256; ++i) colours[i] = 0x01000193u * (i + 1);  // distinct words
    struct size { std::uint32_t width, height, pad; };
    const size sizes[] = {{512, 512, 0}, {256, 256, 0}, {7, 1, 0}, {300, 65, 12}, {64, 129, 4}, {1, 200, 0}};
    for (std::uint32_t threads : {1u, 3u, 8u}) {
        sim_threads_set(threads);
        for (const size& s : sizes) {
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s.width) * s.height);
            for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
            const std::size_t stride = 4u * s.width + s.pad;
            std::vector<std::uint8_t> out(stride * s.height, 0xAB);
            picture_convert(pixels.data(), s.width, s.height, colours, out.data(), stride);
            std::size_t wrong = 0, padding_touched = 0;
            for (std::uint32_t y = 0; y < s.height; ++y) {
                for (std::uint32_t x = 0; x < s.width; ++x) {
                    std::uint32_t word;
                    std::memcpy(&word, &out[y * stride + 4 * x], 4);
                    wrong += word != colours[pixels[static_cast<std::size_t>(y) * s.width + x]];
                }
                for (std::size_t k = 4u * s.width; k < stride; ++k) padding_touched += out[y * stride + k] != 0xAB;
            }
            EXPECT_EQ(wrong, 0u) << s.width << " x " << s.height << " on " << threads << " threads";
            EXPECT_EQ(padding_touched, 0u) << s.width << " x " << s.height << " on " << threads << " threads";
        }
    }
    sim_threads_set(0);
}

}  // namespace
