// The raw dumps of a world: topography, weather and the brains.
#include "shell/cli/raw_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "beings/brain.h"
#include "shell/cli/report.h"
#include "shell/common/file_commands.h"

namespace {

constexpr std::uint32_t slot_names = 1000;  // NNN: three digits

bool make_folder(const std::string& path, dump_failure& error) {
    const int reason = file_make_folder(path);
    if (reason == 0) return true;
    error = {path, std::string("cannot make the folder (") + std::strerror(reason) + ")"};
    return false;
}

bool replace(const std::string& path, const std::uint8_t* bytes, std::size_t length, dump_failure& error) {
    errno = 0;
    if (const char* failure = file_replace(path, bytes, length)) {
        error = {path, "cannot write the file: " + failure_text(failure, errno)};
        return false;
    }
    return true;
}

std::string brain_path(const std::string& dir, std::uint32_t slot) {
    char name[16];
    std::snprintf(name, sizeof name, "%03u.bin", static_cast<unsigned>(slot));
    return dir + "/brains/" + name;
}

}  // namespace

bool raw_dump_write(const sim_group& group, const std::string& dir, dump_failure& error) {
    if (!make_folder(dir, error) || !make_folder(dir + "/brains", error)) return false;

    if (!replace(dir + "/topography.bin", group.land->topography, sizeof group.land->topography, error))
        return false;

    std::vector<std::uint8_t> weather(std::size_t{weather_integers} * 4);
    for (std::uint32_t i = 0; i < weather_integers; ++i) {
        const auto v = static_cast<std::uint32_t>(group.weather[i]);
        for (int k = 0; k < 4; ++k) weather[4 * i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    if (!replace(dir + "/weather.bin", weather.data(), weather.size(), error)) return false;

    std::vector<std::uint8_t> block(brain_bytes);
    std::vector<bool> written(slot_names, false);
    for (std::uint32_t i = 0; i < group.number_beings && i < slot_names; ++i) {
        const brain_ref brain = group.beings[i].brain;
        if (brain == no_brain) continue;
        brain_block_copy(group, brain, std::span<std::uint8_t, brain_bytes>(block.data(), brain_bytes));
        if (!replace(brain_path(dir, i), block.data(), block.size(), error)) return false;
        written[i] = true;
    }
    for (std::uint32_t i = 0; i < slot_names; ++i)
        if (!written[i]) file_remove(brain_path(dir, i));
    return true;
}
