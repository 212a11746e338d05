// Reading and writing the settings file through the shell's file access.
#include "shell/common/settings_file.h"

#include <filesystem>

#include "shell/common/file_access.h"
#include "shell/common/menu_table.h"

std::uint32_t settings_read_zoom(const std::string& path) noexcept {
    try {
        std::string text;
        if (file_read_whole(path, text, nullptr)) return 1;
        const std::string key = "zoom=";
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            if (line.rfind(key, 0) == 0 && line.size() >= key.size() + 1) {
                const char digit = line[key.size()];
                const std::uint32_t zoom = digit >= '1' && digit <= '9' ? static_cast<std::uint32_t>(digit - '0') : 0;
                const bool alone = line.size() == key.size() + 1 || line[key.size() + 1] == '\r';
                if (alone && zoom >= 1 && zoom <= zoom_most) return zoom;
            }
            at = end + 1;
        }
    } catch (...) {
    }
    return 1;
}

bool settings_write_zoom(const std::string& path, std::uint32_t zoom) noexcept {
    try {
        std::error_code ignored;
        std::filesystem::create_directories(file_path_of(file_folder_of(path)), ignored);
        const std::string text = "zoom=" + std::to_string(zoom) + "\n";
        return file_replace(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), nullptr) == nullptr;
    } catch (...) {
        return false;
    }
}
