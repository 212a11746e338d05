// 8-bit indexed PNG encoding through libpng, into memory.
#include "shell/cli/png_export.h"

#include <png.h>

#include <array>

#include "interface/palette.h"

namespace {

// Handed to libpng as its I/O pointer; it owns neither target, so both must outlive the encoding.
struct png_sink {
    std::vector<std::uint8_t>* out;
    std::string* error;
};

void sink_write(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<png_sink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

// The bytes are already in the vector, so there is nothing to flush; with a null pointer here
// libpng would fall back on its stdio flush.
void sink_flush(png_structp) {}

// libpng reports a failure here; control returns to the setjmp below.
void encoder_failed(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // libpng requires that an error handler does not return, so the message is copied before the
    // jump.
    png_longjmp(png, 1);
}

// The landscape palette as the screen shows it: the high byte of each
// 16-bit component.
std::array<png_color, 256> screen_colours() {
    // 256 colours of three components each: colour 2 is read from elements 6, 7 and 8, and a
    // component of 0xABCD becomes 0xAB.
    std::array<std::uint16_t, 768> palette{};
    landscape_palette(palette.data());
    std::array<png_color, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i].red = static_cast<png_byte>(palette[3 * i] >> 8);
        colours[i].green = static_cast<png_byte>(palette[3 * i + 1] >> 8);
        colours[i].blue = static_cast<png_byte>(palette[3 * i + 2] >> 8);
    }
    return colours;
}

// The libpng part, apart so that nothing the setjmp could see changes after it.
bool encode(png_structp png, png_infop info, png_sink& sink, const std::array<png_color, 256>& colours,
            const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    // Returns 0 when first called; a libpng error in any call below comes back here with a nonzero
    // value. It must therefore precede them, and the caller does the freeing.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &sink, sink_write, sink_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    // Rows are packed without padding. The cast keeps the offset from wrapping in 32 bits: 65536 *
    // 65536 would become 0.
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * width);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool png_encode_indexed(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                        std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    const std::array<png_color, 256> colours = screen_colours();
    // The error string is libpng's error pointer, which is where encoder_failed writes its
    // message.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, encoder_failed, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "not enough memory for the PNG encoder";
        return false;
    }
    // After a failure out may hold part of a file, so only the result tells whether it can be
    // used.
    png_sink sink{&out, &error};
    const bool encoded = encode(png, info, sink, colours, pixels, width, height);
    png_destroy_write_struct(&png, &info);
    return encoded;
}
