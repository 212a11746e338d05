// Reading a chosen file whole, replacing a file safely through a temporary
// file and a rename, and the open, save and save-as commands over them.
#include "shell/common/file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void show(shell_state& state, const char* text) { state.platform->message(state.platform->context, text, ""); }

// Writes all bytes, going on after short writes and interruptions.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// The folder part of a path ("." for a bare name).
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// realpath's result as a string, released whatever happens.
std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    try {
        std::string out = real;
        std::free(real);
        return out;
    } catch (...) {
        std::free(real);
        throw;
    }
}

}  // namespace

bool file_replacement_for(const std::string& path, file_replacement& out) {
    struct stat info {};
    out.target = ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) ? resolved(path) : path;
    out.temp_pattern = folder_of(out.target) + "/." + name_of(out.target) + ".XXXXXX";
    out.mode = new_file_mode();
    if (::stat(out.target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return false;
        out.mode = info.st_mode & 07777;
    }
    return true;
}

namespace {

// Records why a step failed, when the caller asked.
const char* failed(file_cause* cause, const char* message, int system_error, const char* own = nullptr) {
    if (cause) *cause = {system_error, own};
    return message;
}

}  // namespace

const char* file_read_whole(const std::string& path, std::string& bytes, file_cause* cause) noexcept {
    bytes.clear();
    // Without blocking, so a named pipe is refused at once instead of waiting
    // for a writer; a plain file reads as it always does.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failed(cause, message_invalid_handle, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0) {
        const int error = errno;
        ::close(fd);
        return failed(cause, message_file_size, error);
    }
    // Only a plain file has a size to read whole (a folder, pipe or device has none).
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) return failed(cause, message_read, EISDIR);
        return failed(cause, message_read, 0, "Not a plain file (a pipe, a device or a socket)");
    }
    if (static_cast<std::uint64_t>(info.st_size) > file_open_limit) {
        ::close(fd);
        return failed(cause, message_too_large, 0, "Larger than the 64 MiB a world or script may have");
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(cause, message_file_pointer, error);
    }
    try {
        bytes.resize(size);
    } catch (...) {
        ::close(fd);
        return failed(cause, message_read, ENOMEM);
    }
    std::size_t got = 0;
    int error = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < size) {
        bytes.clear();
        return failed(cause, message_read, error, error ? nullptr : "The file became shorter while it was read");
    }
    return nullptr;
}

const char* file_replace(const std::string& path, const std::uint8_t* bytes, std::size_t length,
                         file_cause* cause) noexcept {
    if (path.empty()) return failed(cause, message_invalid_handle, ENOENT);
    file_replacement plan;
    std::vector<char> name;
    // The names are built before anything is created; running out of memory
    // here is a file that could not be opened.
    try {
        if (!file_replacement_for(path, plan)) return failed(cause, message_invalid_handle, 0, "Not a plain file");
        name.assign(plan.temp_pattern.begin(), plan.temp_pattern.end());
        name.push_back('\0');
    } catch (...) {
        return failed(cause, message_invalid_handle, ENOMEM);
    }
    const std::string& target = plan.target;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return failed(cause, message_invalid_handle, errno);
    int error = 0;
    if (::fchmod(fd, static_cast<mode_t>(plan.mode)) != 0 || !write_all(fd, bytes, length) || ::fsync(fd) != 0)
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(name.data(), target.c_str()) != 0) error = errno;
    if (!error) return nullptr;
    ::unlink(name.data());
    return failed(cause, message_write, error);
}

bool file_present(const std::string& path) noexcept {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string replace_question(const std::string& path) {
    return "\"" + name_of(path) + "\" already exists. Replace it?";
}

std::string replace_detail(const std::string& path) {
    return "It is in the folder \"" + folder_of(path) + "\". Replacing it writes this world over what it holds.";
}

std::string file_detail(const std::string& path, const file_cause& cause) {
    std::string detail = path;
    const char* reason = cause.system_error ? std::strerror(cause.system_error) : cause.own;
    if (reason) {
        detail += '\n';
        detail += reason;
    }
    return detail;
}

namespace {

// A file message: the main line, with the secondary text made by detail();
// when no memory is left for that text the main line goes alone.
template <typename make_detail>
void show_about_file(shell_state& state, const char* text, make_detail detail) noexcept {
    std::string secondary;
    try {
        secondary = detail();
    } catch (...) {
        secondary.clear();
    }
    state.platform->message(state.platform->context, text, secondary.c_str());
}

// The lines the handler added to the error list, after the path.
std::string handler_detail(const shell_state& state, const std::string& path, std::int32_t first_line) {
    std::string detail = path;
    const std::int32_t count = state.engine->error_count();
    for (std::int32_t k = first_line; k < count; ++k) {
        if (const char* line = state.engine->error_line(k)) {
            detail += '\n';
            detail += line;
        }
    }
    return detail;
}

}  // namespace

bool shell_open_file(shell_state& state, file_handler handler, bool keep_path) noexcept {
    std::string path;
    if (state.platform->open_dialog(state.platform->context, path) != dialog_chosen) return false;
    return shell_open_path(state, path, handler, keep_path);
}

bool shell_open_path(shell_state& state, const std::string& path, file_handler handler, bool keep_path) noexcept {
    std::string bytes;
    file_cause cause;
    if (const char* failure = file_read_whole(path, bytes, &cause)) {
        show_about_file(state, failure, [&] { return file_detail(path, cause); });
        return false;
    }
    // The new save target is copied before the world is touched, so taking
    // it once the handler has accepted the file cannot fail.
    std::string target;
    if (keep_path) {
        try {
            target = path;
        } catch (...) {
            show_about_file(state, message_read, [&] { return file_detail(path, {ENOMEM, nullptr}); });
            return false;
        }
    }
    // The handler cleans the bytes in place; an empty file is handed over with length 0.
    const std::int32_t first_line = state.engine->error_count();
    const std::int32_t result =
        handler(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    if (result == -1)
        show_about_file(state, message_processing, [&] { return handler_detail(state, path, first_line); });
    // Only a world that was read becomes the save target: "&Save" must not
    // write over a file that was refused, nor over a script.
    if (result == 0 && keep_path) state.save_path.swap(target);
    return result == 0;
}

bool shell_save(shell_state& state) noexcept {
    std::uint32_t length = 0;
    std::uint8_t* block = state.engine->write_simulation(length);
    if (!block) {
        show_about_file(state, message_write, [&] {
            return file_detail(state.save_path, {0, "The world could not be put into a file's form"});
        });
        return false;
    }
    file_cause cause;
    const char* failure = file_replace(state.save_path, block, length, &cause);
    state.engine->release(block);
    if (failure) {
        show_about_file(state, failure, [&] { return file_detail(state.save_path, cause); });
        return false;
    }
    return true;
}

namespace {

// Asks before the file at path is replaced; true to go on. Without memory
// for the question nothing is replaced.
bool may_replace(shell_state& state, const std::string& path) noexcept {
    if (!file_present(path)) return true;
    try {
        const std::string question = replace_question(path);
        const std::string detail = replace_detail(path);
        return state.platform->confirm(state.platform->context, question.c_str(), detail.c_str());
    } catch (...) {
        return false;
    }
}

}  // namespace

bool shell_save_as(shell_state& state) noexcept {
    std::string path;
    for (;;) {
        const int chosen = state.platform->save_dialog(state.platform->context, path);
        if (chosen != dialog_chosen) {
            if (chosen == dialog_failed) show(state, message_save_as);
            return false;
        }
        try {
            save_as_suffix(path);
        } catch (...) {
            show(state, message_save_as);  // no name could be made: as if the dialog had failed
            return false;
        }
        // The question is asked about the name that will be written, so a
        // name that receives the suffix cannot replace a file unasked.
        if (may_replace(state, path)) break;
    }
    state.save_path.swap(path);
    (void)shell_save(state);
    return true;
}
void save_as_suffix(std::string& path) {
    const std::size_t n = path.size();
    if (n < 4 || path[n - 4] != '.') path += ".tvl";
}
