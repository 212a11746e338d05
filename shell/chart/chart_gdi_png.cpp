// The Windows runner's chart: the layout drawn with GDI into a picture in
// memory, then written as an RGB PNG file with libpng.
#include <png.h>

#include <cstring>

#include "shell/chart/chart_gdi.h"
#include "shell/chart/stats_chart.h"

namespace {

void sink_write(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void sink_flush(png_structp) {}

void encoder_failed(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// The libpng part, apart so that nothing the setjmp could see changes after it.
bool encode(png_structp png, png_infop info, std::vector<std::uint8_t>& out, const std::uint8_t* rgb) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, sink_write, sink_flush);
    png_set_IHDR(png, info, chart_width, chart_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < chart_height; ++y) png_write_row(png, rgb + static_cast<std::size_t>(y) * chart_width * 3);
    png_write_end(png, nullptr);
    return true;
}

bool encode_rgb(const std::uint8_t* rgb, std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, encoder_failed, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "not enough memory for the PNG encoder";
        return false;
    }
    const bool encoded = encode(png, info, out, rgb);
    png_destroy_write_struct(&png, &info);
    return encoded;
}

}  // namespace

bool chart_available() { return true; }

bool chart_encode(const std::vector<stats_row>& rows, const std::string& title, std::vector<std::uint8_t>& out,
                  std::string& error) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = chart_width;
    info.bmiHeader.biHeight = -chart_height;  // rows run top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        error = "no picture could be made to draw the chart in";
        return false;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    bool drawn = true;
    try {
        chart_layout layout;
        chart_gdi_chart(dc, layout, chart_width, chart_height, rows, title);
    } catch (...) {
        drawn = false;
    }
    GdiFlush();
    // Blue, green, red and an unused byte a pixel, to red, green, blue.
    std::vector<std::uint8_t> rgb;
    if (drawn) {
        try {
            rgb.resize(static_cast<std::size_t>(chart_width) * chart_height * 3);
            const auto* bgrx = static_cast<const std::uint8_t*>(bits);
            for (std::size_t i = 0; i < static_cast<std::size_t>(chart_width) * chart_height; ++i) {
                rgb[3 * i] = bgrx[4 * i + 2];
                rgb[3 * i + 1] = bgrx[4 * i + 1];
                rgb[3 * i + 2] = bgrx[4 * i];
            }
        } catch (...) {
            drawn = false;
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (!drawn) {
        error = "not enough memory to draw the chart";
        return false;
    }
    try {
        return encode_rgb(rgb.data(), out, error);
    } catch (...) {
        error = "not enough memory for the PNG file";
        return false;
    }
}
