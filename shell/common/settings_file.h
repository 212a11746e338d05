// The desktop programs' settings between runs: a small text file of
// "name=value" lines in the user's settings folder. Only the zoom is kept.
#pragma once

#include <cstdint>
#include <string>

// The zoom the file holds (1 to zoom_most); 1 when there is no file or it
// holds no such zoom.
[[nodiscard]] std::uint32_t settings_read_zoom(const std::string& path) noexcept;

// Writes the zoom to the file, making its folder when it is missing, and
// replacing the file whole. False when it could not be written.
bool settings_write_zoom(const std::string& path, std::uint32_t zoom) noexcept;
