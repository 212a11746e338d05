// The raw dumps of a world: topography, weather and the brains, written into
// a new folder that then takes the place of the old one.
#include "shell/cli/raw_dump.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#include "beings/brain.h"
#include "shell/cli/report.h"
#include "shell/common/file_commands.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t slot_names = 1000;  // NNN: three digits

bool replace(const std::string& path, const std::uint8_t* bytes, std::size_t length, dump_failure& error) {
    file_cause cause;
    if (file_replace(path, bytes, length, &cause)) {
        error = {path, write_failure(cause)};
        return false;
    }
    return true;
}

std::string brain_name(std::uint32_t slot) {
    char name[16];
    std::snprintf(name, sizeof name, "%03u.bin", static_cast<unsigned>(slot));
    return name;
}

bool is_brain_name(const std::string& name) {
    return name.size() == 7 && name.compare(3, 4, ".bin") == 0 && std::isdigit(static_cast<unsigned char>(name[0])) &&
           std::isdigit(static_cast<unsigned char>(name[1])) && std::isdigit(static_cast<unsigned char>(name[2]));
}

// A temporary file that writing `name` leaves when the run is killed: a dot,
// the name's stem, a dot and six characters.
bool is_temporary_of(const std::string& entry, const std::string& name) {
    const std::string stem = "." + file_temp_stem(name) + ".";
    return entry.size() == stem.size() + 6 && entry.compare(0, stem.size(), stem) == 0;
}

bool is_dump_entry(const std::string& entry, bool in_brains) {
    if (in_brains) {
        if (is_brain_name(entry)) return true;
        const std::string name = entry.substr(1, 7);
        return is_brain_name(name) && is_temporary_of(entry, name);
    }
    for (const char* name : {"topography.bin", "weather.bin"})
        if (entry == name || is_temporary_of(entry, name)) return true;
    return false;
}

// A new, empty folder beside target, hidden, named after it.
bool make_folder_beside(const std::string& target, std::string& made, dump_failure& error) {
    std::random_device device;
    const std::string base = file_folder_of(target) + "/." + file_temp_stem(file_name_of(target)) + ".";
    std::error_code failure;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(device() & 0xFFFFFFu));
        made = base + suffix;
        if (fs::create_directory(file_path_of(made), failure)) return true;
        if (failure) break;  // not merely taken
    }
    error = {target, std::string("cannot make the folder (") + (failure ? failure.message() : std::strerror(EEXIST)) + ")"};
    return false;
}

// buffer holds the larger of the weather's bytes and a brain's.
bool write_dumps(const sim_group& group, const std::string& dir, std::vector<std::uint8_t>& buffer,
                 dump_failure& error) {
    std::error_code failure;
    if (!fs::create_directory(file_path_of(dir + "/brains"), failure)) {
        error = {dir + "/brains", "cannot make the folder (" + failure.message() + ")"};
        return false;
    }
    if (!replace(dir + "/topography.bin", group.land->topography, sizeof group.land->topography, error))
        return false;

    std::uint8_t* const weather = buffer.data();
    for (std::uint32_t i = 0; i < weather_integers; ++i) {
        const auto v = static_cast<std::uint32_t>(group.weather[i]);
        for (int k = 0; k < 4; ++k) weather[4 * i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    if (!replace(dir + "/weather.bin", weather, std::size_t{weather_integers} * 4, error)) return false;

    std::uint8_t* const block = buffer.data();
    for (std::uint32_t i = 0; i < group.number_beings && i < slot_names; ++i) {
        const brain_ref brain = group.beings[i].brain;
        if (brain == no_brain) continue;
        brain_block_copy(group, brain, std::span<std::uint8_t, brain_bytes>(block, brain_bytes));
        if (!replace(dir + "/brains/" + brain_name(i), block, brain_bytes, error)) return false;
    }
    return true;
}

// Puts the complete folder made in the place of target. An old folder is
// exchanged with it in one step where the system can (Linux), so a reader
// sees the old dump or the new one, never a mixture; elsewhere the old one
// is first moved aside, so a killed run leaves one whole dump or none.
bool put_in_place(const std::string& made, const std::string& target, bool replacing, dump_failure& error) {
    std::error_code failure;
    if (!replacing) {
        fs::rename(file_path_of(made), file_path_of(target), failure);
    } else {
#ifndef _WIN32
        if (file_exchange(made, target) == 0) {
            fs::remove_all(file_path_of(made), failure);  // now the old dump
            return true;
        }
#endif
        std::string aside;
        dump_failure ignored;
        if (!make_folder_beside(target, aside, ignored)) {
            error = ignored;
            return false;
        }
        fs::remove(file_path_of(aside), failure);
        fs::rename(file_path_of(target), file_path_of(aside), failure);
        if (!failure) {
            fs::rename(file_path_of(made), file_path_of(target), failure);
            std::error_code back;
            if (failure) fs::rename(file_path_of(aside), file_path_of(target), back);
            else fs::remove_all(file_path_of(aside), failure);
            if (!failure) return true;
        }
    }
    if (failure) error = {target, "cannot put the folder in place (" + failure.message() + ")"};
    return !failure;
}

}  // namespace

const char* raw_dump_refusal(const std::string& dir, std::string& target) {
    if (!file_link_end(dir, target)) return "cannot make the folder (Too many levels of symbolic links)";
    std::error_code failure;
    const fs::path at = file_path_of(target);
    const fs::file_status status = fs::status(at, failure);
    if (!fs::exists(status)) return nullptr;
    if (!fs::is_directory(status)) return "cannot make the folder (File exists)";
    for (const fs::directory_entry& entry : fs::directory_iterator(at, failure)) {
        const std::string name = file_text_of(entry.path().filename());
        if (name == "brains" && entry.is_directory(failure) && !entry.is_symlink(failure)) {
            for (const fs::directory_entry& brain : fs::directory_iterator(entry.path(), failure))
                if (!is_dump_entry(file_text_of(brain.path().filename()), true))
                    return "holds files that are not a dump, which replacing it would delete";
        } else if (!is_dump_entry(name, false) || entry.is_symlink(failure)) {
            return "holds files that are not a dump, which replacing it would delete";
        }
    }
    if (failure) return "cannot read the folder";
    return nullptr;
}

bool raw_dump_write(const sim_group& group, const std::string& dir, dump_failure& error) {
    std::string target;
    if (const char* refusal = raw_dump_refusal(dir, target)) {
        error = {dir, refusal};
        return false;
    }
    std::error_code failure;
    const fs::file_status old = fs::status(file_path_of(target), failure);
    const bool replacing = fs::exists(old);
    // The largest allocation comes before anything is made on the disk.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(std::size_t{weather_integers} * 4, brain_bytes));
    std::string made;
    if (!make_folder_beside(target, made, error)) return false;
    // The new folder keeps the old one's permissions (a new one has mkdir's).
    if (replacing) fs::permissions(file_path_of(made), old.permissions(), failure);
    // The half-made folder goes whatever stops the dump, running out of
    // memory included (which the runner then reports).
    try {
        if (write_dumps(group, made, buffer, error) && put_in_place(made, target, replacing, error)) return true;
    } catch (...) {
        fs::remove_all(file_path_of(made), failure);
        throw;
    }
    fs::remove_all(file_path_of(made), failure);
    return false;
}
