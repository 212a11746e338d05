// 8-bit indexed PNG files for the golden pictures: read back the raw palette
// indices of a file, and write a buffer with the landscape palette.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "interface/palette.h"

struct indexed_picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // row after row, one index a pixel
};

namespace png_file_detail {

inline bool write_to(std::FILE* f, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<std::uint16_t, 768> pal{};
    landscape_palette(pal.data());
    std::array<png_color, 256> colours{};
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<png_byte>(pal[3 * i] >> 8), static_cast<png_byte>(pal[3 * i + 1] >> 8),
                      static_cast<png_byte>(pal[3 * i + 2] >> 8)};
    png_set_PLTE(png, info, colours.data(), 256);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Fills out, which the caller has left empty; on a failure it may be left
// partly filled and the caller discards it.
inline bool read_from(std::FILE* f, indexed_picture& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                         png_get_bit_depth(png, info) == 8 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    if (indexed) {
        out.width = png_get_image_width(png, info);
        out.height = png_get_image_height(png, info);
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
        for (std::uint32_t y = 0; y < out.height; ++y)
            png_read_row(png, out.pixels.data() + static_cast<std::size_t>(y) * out.width, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return indexed;
}

}  // namespace png_file_detail

// Writes width x height indices as an 8-bit palette PNG with the landscape
// palette's high bytes. Returns false when the file could not be written.
inline bool png_write_indexed(const std::string& path, const std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = png_file_detail::write_to(f, pixels, width, height);
    return std::fclose(f) == 0 && written;
}

// Reads an 8-bit palette PNG's indices as they are stored (no colour
// conversion). Returns an empty picture when the file is missing or of
// another kind.
inline indexed_picture png_read_indexed(const std::string& path) {
    indexed_picture out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    const bool read = png_file_detail::read_from(f, out);
    std::fclose(f);
    return read ? out : indexed_picture{};
}
