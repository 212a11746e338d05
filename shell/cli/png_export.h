// A pixel buffer as an 8-bit indexed PNG file with the landscape palette,
// so the pictures of a headless run can be looked at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height palette indices (row after row) into out. False,
// with libpng's reason in error, when the encoder failed.
bool png_encode_indexed(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                        std::vector<std::uint8_t>& out, std::string& error);
