// Whole files read and written by the shell's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace test_files {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A new, empty folder under the system's temporary folder.
inline std::filesystem::path make_folder() {
    static std::mt19937_64 names{std::random_device{}()};
    for (;;) {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("tarvolen-shell-" + std::to_string(names() % 1000000000u));
        if (std::filesystem::create_directory(dir)) return dir;
    }
}

}  // namespace test_files
