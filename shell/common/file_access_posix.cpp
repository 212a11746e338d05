// Files on Linux and other POSIX systems: reading whole files without
// blocking on pipes, and replacing files through a temporary file that is
// flushed and renamed into place.
#include "shell/common/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shell/common/file_commands.h"
#include "shell/common/temp_files.h"

namespace {

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool file_write_all(int fd, const std::uint8_t* bytes, std::size_t length) noexcept {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool file_replacement_for(const std::string& path, file_replacement& out) {
    out.error = 0;
    out.mode = new_file_mode();
    if (!file_link_end(path, out.target)) {
        out.error = ELOOP;
        return false;
    }
    out.temp_pattern = file_folder_of(out.target) + "/." + file_temp_stem(file_name_of(out.target)) + ".XXXXXX";
    struct stat info {};
    if (::stat(out.target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return false;
        out.mode = info.st_mode & 07777;
    }
    return true;
}

int file_exchange(const std::string& a, const std::string& b) noexcept {
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return 0;
    return errno;
#else
    // A C library without the exchange (WebAssembly's, for the page, which
    // never exchanges folders): the caller reports it as unsupported.
    (void)a;
    (void)b;
    return ENOSYS;
#endif
}

const char* file_read_whole(const std::string& path, std::string& bytes, file_cause* cause) noexcept {
    bytes.clear();
    // Without blocking, so a named pipe is refused at once instead of waiting
    // for a writer; a plain file reads as it always does.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return file_failed(cause, message_invalid_handle, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0) {
        const int error = errno;
        ::close(fd);
        return file_failed(cause, message_file_size, error);
    }
    // Only a plain file has a size to read whole (a folder, pipe or device has none).
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) return file_failed(cause, message_read, EISDIR);
        return file_failed(cause, message_read, 0, "Not a plain file (a pipe, a device or a socket)");
    }
    if (static_cast<std::uint64_t>(info.st_size) > file_open_limit) {
        ::close(fd);
        return file_failed(cause, message_too_large, 0, "Larger than the 64 MiB a world or script may have");
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        ::close(fd);
        return file_failed(cause, message_file_pointer, error);
    }
    try {
        bytes.resize(size);
    } catch (...) {
        ::close(fd);
        return file_failed(cause, message_read, ENOMEM);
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
        return file_failed(cause, message_read, error, error ? nullptr : "The file became shorter while it was read");
    }
    return nullptr;
}

const char* file_replace(const std::string& path, const std::uint8_t* bytes, std::size_t length,
                         file_cause* cause) noexcept {
    if (path.empty()) return file_failed(cause, message_invalid_handle, ENOENT);
    file_replacement plan;
    std::vector<char> name;
    // The names are built before anything is created; running out of memory
    // here is a file that could not be opened.
    try {
        if (!file_replacement_for(path, plan))
            return file_failed(cause, message_invalid_handle, plan.error, plan.error ? nullptr : "Not a plain file");
        name.assign(plan.temp_pattern.begin(), plan.temp_pattern.end());
        name.push_back('\0');
    } catch (...) {
        return file_failed(cause, message_invalid_handle, ENOMEM);
    }
    const std::string& target = plan.target;
    int fd, noted;
    {
        const temp_file_guard guard;  // made and noted before a signal can look
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return file_failed(cause, message_invalid_handle, errno);
        noted = temp_file_note(name.data());  // removed should a signal end the program
    }
    int error = 0;
    if (::fchmod(fd, static_cast<mode_t>(plan.mode)) != 0 || !file_write_all(fd, bytes, length) || ::fsync(fd) != 0)
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(name.data(), target.c_str()) != 0) error = errno;
    if (error) ::unlink(name.data());
    temp_file_forget(noted);
    return error ? file_failed(cause, message_write, error) : nullptr;
}

bool file_present(const std::string& path) noexcept {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int file_make_folder(const std::string& path) noexcept {
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    const int reason = errno;
    struct stat info {};
    if (reason == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 0;
    return reason;
}

void file_remove(const std::string& path) noexcept { ::unlink(path.c_str()); }
