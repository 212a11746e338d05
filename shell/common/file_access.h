// The files under the shell's commands, one implementation per platform:
// reading a file whole, replacing a file through a temporary one beside it,
// and the folders and removals of the runner's raw dumps. Paths are UTF-8
// (on Windows they are turned into wide names for the system's calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// The start of a file name that a temporary name beside it is built from:
// the whole name when it has at most 64 bytes, otherwise its first 64 bytes
// cut back to a whole UTF-8 character. So a temporary name fits the 255-byte
// name limit beside any legal name. May throw std::bad_alloc.
[[nodiscard]] std::string file_temp_stem(const std::string& name);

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

// A path of the program (UTF-8 bytes) as a std::filesystem path and back:
// on Linux the bytes are the system's own, on Windows they are UTF-8.
[[nodiscard]] inline std::filesystem::path file_path_of(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}
[[nodiscard]] inline std::string file_text_of(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

// The path a chain of symbolic links starting at path ends at (path itself
// when it is no link; the missing target of a dangling link, which writing
// to path creates). False when the chain is longer than 40 links (a loop).
// May throw std::bad_alloc.
[[nodiscard]] bool file_link_end(const std::string& path, std::string& end);

#ifndef _WIN32
// What replacing the file at path needs, shared by every writer that
// replaces a file through a temporary one: the path to replace (the end of
// a chain of symbolic links: a link's target, which a dangling link makes
// the file to create), a mkostemp pattern for a hidden file beside it, and
// the permissions the new file gets (a replaced file's own, or 0666 less the
// umask). False when the path exists and is not a plain file (error 0) or
// when its links loop (error ELOOP). May throw std::bad_alloc.
struct file_replacement {
    std::string target;
    std::string temp_pattern;
    unsigned mode;
    int error;
};
[[nodiscard]] bool file_replacement_for(const std::string& path, file_replacement& out);

// Writes all bytes to fd, going on after short writes and interruptions.
// False with errno set when a write fails.
[[nodiscard]] bool file_write_all(int fd, const std::uint8_t* bytes, std::size_t length) noexcept;

// Exchanges the two folders a and b in one step (renameat2 RENAME_EXCHANGE).
// Returns 0, or the errno value (EINVAL or ENOSYS where the file system or
// the kernel cannot exchange).
[[nodiscard]] int file_exchange(const std::string& a, const std::string& b) noexcept;
#endif

// Makes the folder at path unless a folder is there already. Returns 0, or
// the errno value of the reason it could not be made.
[[nodiscard]] int file_make_folder(const std::string& path) noexcept;

// Removes the file at path if there is one.
void file_remove(const std::string& path) noexcept;
