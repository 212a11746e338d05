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
#include "shell/cli/staged_file.h"
#include "shell/common/file_commands.h"
#include "shell/common/temp_files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t slot_names = 1000;  // NNN: three digits

// The dump's files are written into the folder made; messages name them as
// the user's folder will hold them.
struct dump_names {
    std::string made;   // the hidden folder being filled
    std::string shown;  // the folder the user named
};

bool replace(const dump_names& names, const std::string& entry, const std::uint8_t* bytes, std::size_t length,
             dump_failure& error) {
    file_cause cause;
    if (file_replace(names.made + "/" + entry, bytes, length, &cause)) {
        error = {names.shown + "/" + entry, write_failure(cause)};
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
    // Built by appending: GCC 12 takes a literal added before a string for an
    // overlapping copy and warns.
    std::string stem = ".";
    stem += file_temp_stem(name);
    stem += '.';
    return entry.size() == stem.size() + 6 && entry.compare(0, stem.size(), stem) == 0;
}

bool is_dump_name(const std::string& entry, bool in_brains) {
    if (in_brains) {
        if (is_brain_name(entry)) return true;
        const std::string name = entry.substr(1, 7);
        return is_brain_name(name) && is_temporary_of(entry, name);
    }
    for (const char* name : {"topography.bin", "weather.bin"})
        if (entry == name || is_temporary_of(entry, name)) return true;
    return false;
}

// What replacing a dump may delete: a plain file of a dump's name (a folder,
// a link or a pipe of that name is someone's).
bool is_dump_file(const fs::directory_entry& entry, bool in_brains) {
    std::error_code failure;
    return entry.symlink_status(failure).type() == fs::file_type::regular &&
           is_dump_name(file_text_of(entry.path().filename()), in_brains);
}

constexpr const char* not_a_dump = "holds files that are not a dump, which replacing it would delete";

// A folder made for the dump, noted so that a program ended by a signal
// removes it with what it holds.
struct noted_folder {
    int slot = -1;
    ~noted_folder() { temp_file_forget(slot); }
};

// A new, empty folder beside target, hidden, named after it, and noted. A
// failure names shown, the folder as the user named it.
bool make_folder_beside(const std::string& target, const std::string& shown, std::string& made, noted_folder& noted,
                        dump_failure& error) {
    std::random_device device;
    const std::string base = file_folder_of(target) + "/." + file_temp_stem(file_name_of(target)) + ".";
    std::error_code failure;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(device() & 0xFFFFFFu));
        made = base + suffix;
        const temp_file_guard guard;  // made and noted before a signal can look
        if (fs::create_directory(file_path_of(made), failure)) {
            noted.slot = temp_folder_note(made.c_str());
            return true;
        }
        if (failure) break;  // not merely taken
    }
    error = {shown, std::string("cannot make the folder (") + (failure ? failure.message() : std::strerror(EEXIST)) + ")"};
    return false;
}

// buffer holds the larger of the weather's bytes and a brain's.
bool write_dumps(const sim_group& group, const dump_names& names, std::vector<std::uint8_t>& buffer,
                 dump_failure& error) {
    std::error_code failure;
    if (!fs::create_directory(file_path_of(names.made + "/brains"), failure)) {
        error = {names.shown + "/brains", "cannot make the folder (" + failure.message() + ")"};
        return false;
    }
    if (!replace(names, "topography.bin", group.land->topography, sizeof group.land->topography, error))
        return false;

    std::uint8_t* const weather = buffer.data();
    for (std::uint32_t i = 0; i < weather_integers; ++i) {
        const auto v = static_cast<std::uint32_t>(group.weather[i]);
        for (int k = 0; k < 4; ++k) weather[4 * i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    if (!replace(names, "weather.bin", weather, std::size_t{weather_integers} * 4, error)) return false;

    std::uint8_t* const block = buffer.data();
    for (std::uint32_t i = 0; i < group.number_beings && i < slot_names; ++i) {
        const brain_ref brain = group.beings[i].brain;
        if (brain == no_brain) continue;
        brain_block_copy(group, brain, std::span<std::uint8_t, brain_bytes>(block, brain_bytes));
        if (!replace(names, "brains/" + brain_name(i), block, brain_bytes, error)) return false;
    }
    return true;
}

// Puts the complete folder made in the place of target. An old folder is
// exchanged with it in one step where the system can (Linux), so a reader
// sees the old dump or the new one, never a mixture; elsewhere the old one
// is first moved aside, so a killed run leaves one whole dump or none. A
// folder that another run put at target since this one looked is an old
// dump like any other: the later dump replaces it.
bool put_in_place(const std::string& made, const std::string& target, const std::string& shown,
                  dump_failure& error) {
    std::error_code failure;
    if (!fs::exists(file_path_of(target), failure)) {
        fs::rename(file_path_of(made), file_path_of(target), failure);
        if (!failure) return true;
        std::error_code now;
        if (!fs::exists(file_path_of(target), now)) {
            error = {shown, "cannot put the folder in place (" + failure.message() + ")"};
            return false;
        }
        std::string again;
        if (const std::string refusal = raw_dump_refusal(shown, again); !refusal.empty()) {
            error = {shown, refusal};
            return false;
        }
    }
#ifndef _WIN32
    if (file_exchange(made, target) == 0) {
        fs::remove_all(file_path_of(made), failure);  // now the old dump
        return true;
    }
#endif
    std::string aside;
    noted_folder noted_aside;
    if (!make_folder_beside(target, shown, aside, noted_aside, error)) return false;
    failure.clear();
    fs::remove(file_path_of(aside), failure);
    fs::rename(file_path_of(target), file_path_of(aside), failure);
    if (!failure) {
        fs::rename(file_path_of(made), file_path_of(target), failure);
        std::error_code back;
        if (failure) fs::rename(file_path_of(aside), file_path_of(target), back);
        else fs::remove_all(file_path_of(aside), failure);
        if (!failure) return true;
    }
    error = {shown, "cannot put the folder in place (" + failure.message() + ")"};
    return false;
}

}  // namespace

std::string raw_dump_refusal(const std::string& dir, std::string& target) {
    bool foreign = false;
    if (output_stream(dir, foreign) >= 0 || foreign) return "cannot make the folder (A stream is no folder)";
    if (!file_link_end(dir, target)) return "cannot make the folder (Too many levels of symbolic links)";
    if (const std::string refusal = folder_refusal(file_folder_of(target)); !refusal.empty())
        return "cannot make the folder (" + refusal + ")";
    std::error_code failure;
    const fs::path at = file_path_of(target);
    const fs::file_status status = fs::status(at, failure);
    if (!fs::exists(status)) return {};
    if (!fs::is_directory(status)) return "cannot make the folder (File exists)";
    for (const fs::directory_entry& entry : fs::directory_iterator(at, failure)) {
        const std::string name = file_text_of(entry.path().filename());
        if (name == "brains" && entry.symlink_status(failure).type() == fs::file_type::directory) {
            for (const fs::directory_entry& brain : fs::directory_iterator(entry.path(), failure))
                if (!is_dump_file(brain, true)) return not_a_dump;
        } else if (!is_dump_file(entry, false)) {
            return not_a_dump;
        }
    }
    if (failure) return "cannot read the folder";
    return {};
}

bool raw_dump_write(const sim_group& group, const std::string& dir, dump_failure& error) {
    std::string target;
    if (const std::string refusal = raw_dump_refusal(dir, target); !refusal.empty()) {
        error = {dir, refusal};
        return false;
    }
    std::error_code failure;
    const fs::file_status old = fs::status(file_path_of(target), failure);
    // The largest allocation comes before anything is made on the disk.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(std::size_t{weather_integers} * 4, brain_bytes));
    std::string made;
    noted_folder noted;
    if (!make_folder_beside(target, dir, made, noted, error)) return false;
    // The new folder keeps the old one's permissions (a new one has mkdir's).
    if (fs::exists(old)) fs::permissions(file_path_of(made), old.permissions(), failure);
    // The half-made folder goes whatever stops the dump, running out of
    // memory included (which the runner then reports).
    try {
        const bool written = write_dumps(group, {made, dir}, buffer, error);
        // The buffer's room goes to the removals that follow (of the old
        // dump, or of this one), which take memory of their own.
        std::vector<std::uint8_t>().swap(buffer);
        if (written && put_in_place(made, target, dir, error)) return true;
    } catch (...) {
        fs::remove_all(file_path_of(made), failure);
        throw;
    }
    fs::remove_all(file_path_of(made), failure);
    return false;
}
