// The files under the shell's commands, one implementation per platform:
// reading a file whole, replacing a file through a temporary one beside it,
// and the folders and removals of the runner's raw dumps. Paths are UTF-8
// (on Windows they are turned into wide names for the system's calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Why a file step failed, for the message's secondary text: the system's
// error number of the call that failed, or a reason of our own where the
// system reported none.
struct file_cause {
    int system_error = 0;      // errno; 0 when the cause is our own
    const char* own = nullptr; // our own reason, or none
};

// Records why a step failed in cause (when given) and returns message.
const char* file_failed(file_cause* cause, const char* message, int system_error,
                        const char* own = nullptr) noexcept;

// A path's folder ("." for a bare name) and its last part; on Windows '\\'
// separates too. May throw std::bad_alloc.
[[nodiscard]] std::string file_folder_of(const std::string& path);
[[nodiscard]] std::string file_name_of(const std::string& path);

// Reads the file at path whole. Returns none and fills bytes, or the message
// of the step that failed (and, given cause, why); a file above
// file_open_limit is refused with message_too_large before anything is read,
// and anything but a plain file (a folder, a named pipe, a device) with
// message_read.
[[nodiscard]] const char* file_read_whole(const std::string& path, std::string& bytes,
                                          file_cause* cause = nullptr) noexcept;

// Replaces the file at path by the given bytes: writes a temporary file in the
// same folder, flushes it to disk and puts it in the place of path in one
// step, so a failure at any step leaves the old file as it was. On Linux a
// path that is a symbolic link has its target replaced; a new file gets the
// permissions 0666 less the umask, a replaced one keeps its own. On Windows a
// replaced file's attributes go on to the new one. Returns none, or
// the failing step's message (and, given cause, why).
[[nodiscard]] const char* file_replace(const std::string& path, const std::uint8_t* bytes, std::size_t length,
                                       file_cause* cause = nullptr) noexcept;

// True when something that a save would replace stands at path: a file, or
// a link to one (a folder is no file to replace; saving there fails).
[[nodiscard]] bool file_present(const std::string& path) noexcept;

#ifndef _WIN32
// What replacing the file at path needs, shared by every writer that
// replaces a file through a temporary one: the path to replace (a symbolic
// link's own target), a mkostemp pattern for a hidden file beside it, and the
// permissions the new file gets (a replaced file's own, or 0666 less the
// umask). False when the path exists and is not a plain file. May throw
// std::bad_alloc.
struct file_replacement {
    std::string target;
    std::string temp_pattern;
    unsigned mode;
};
[[nodiscard]] bool file_replacement_for(const std::string& path, file_replacement& out);
#endif

// Makes the folder at path unless a folder is there already. Returns 0, or
// the errno value of the reason it could not be made.
[[nodiscard]] int file_make_folder(const std::string& path) noexcept;

// Removes the file at path if there is one.
void file_remove(const std::string& path) noexcept;
