// Output files that replace their target only when complete, and outputs
// written through the program's own streams.
#include "shell/cli/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/common/file_commands.h"
#include "shell/common/temp_files.h"

namespace {

bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Whether folder (a real path) is a process's table of open files in /proc:
// /proc/<pid>/fd, or a thread's /proc/<pid>/task/<tid>/fd. pid gets its number.
bool is_open_files_folder(const std::string& folder, long& pid) {
    const std::string proc = "/proc/", fd = "/fd";
    if (folder.rfind(proc, 0) != 0 || folder.size() < proc.size() + fd.size() ||
        folder.compare(folder.size() - fd.size(), fd.size(), fd) != 0)
        return false;
    const std::string middle = folder.substr(proc.size(), folder.size() - proc.size() - fd.size());
    const std::size_t task = middle.find("/task/");
    const std::string process = middle.substr(0, task);
    if (!all_digits(process)) return false;
    if (task != std::string::npos && !all_digits(middle.substr(task + 6))) return false;
    pid = std::strtol(process.c_str(), nullptr, 10);
    return true;
}

bool open_for_writing(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// Closes a staged file's temporary file and forgets it.
void forget_temp(staged_file& file) {
    temp_file_forget(file.noted);
    file.noted = -1;
    file.temp.clear();
}

}  // namespace

int output_stream(const std::string& path, bool& foreign) {
    foreign = false;
    // Each link of the chain is looked at where it lies, as the system
    // follows it: /dev/stdout leads to /proc/self/fd/1, whose folder is
    // this process's table of open files.
    std::string at = path;
    for (int links = 0; links <= 40; ++links) {
        char real[PATH_MAX];
        long pid = 0;
        const std::string name = file_name_of(at);
        if (::realpath(file_folder_of(at).c_str(), real) && is_open_files_folder(real, pid)) {
            if (pid != static_cast<long>(::getpid())) {
                foreign = true;
                return -1;
            }
            if (!all_digits(name) || name.size() > 9) return -1;
            return std::atoi(name.c_str());
        }
        char to[PATH_MAX];
        const ssize_t length = ::readlink(at.c_str(), to, sizeof to - 1);
        if (length <= 0) return -1;
        to[length] = '\0';
        at = to[0] == '/' ? std::string(to) : file_folder_of(at) + "/" + to;
    }
    return -1;
}

std::string folder_refusal(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    // A file made and removed at once says what permissions alone cannot: a
    // read-only mount, a file system that takes no new files.
    std::string probe = folder + "/.probe.XXXXXX";
    const temp_file_guard guard;  // made and noted before a signal can look
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const int noted = temp_file_note(probe.c_str());
    ::close(fd);
    ::unlink(probe.c_str());
    temp_file_forget(noted);
    return {};
}

std::string output_refusal(const std::string& path) {
    bool foreign = false;
    const int fd = output_stream(path, foreign);
    if (foreign) return "An open file of another program";
    if (fd >= 0) return open_for_writing(fd) ? std::string() : std::strerror(EBADF);
    file_replacement plan;
    if (!file_replacement_for(path, plan)) return plan.error ? std::strerror(plan.error) : "Not a plain file";
    return folder_refusal(file_folder_of(plan.target));
}

const char* output_write(const std::string& path, const std::uint8_t* bytes, std::size_t length, file_cause* cause) {
    bool foreign = false;
    const int fd = output_stream(path, foreign);
    if (fd < 0) return file_replace(path, bytes, length, cause);
    errno = 0;
    if (!file_write_all(fd, bytes, length)) return file_failed(cause, message_write, errno ? errno : EIO);
    return nullptr;
}

bool staged_open(staged_file& file, const std::string& path, std::string& error) {
    staged_abandon(file);
    bool foreign = false;
    if (const int fd = output_stream(path, foreign); fd >= 0) {
        // A stream of its own, so closing it leaves the program's open.
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        file.stream = own < 0 ? nullptr : ::fdopen(own, "wb");
        if (!file.stream) {
            error = std::strerror(errno);
            if (own >= 0) ::close(own);
            return false;
        }
        file.target = path;
        return true;
    }
    file_replacement plan;
    if (!file_replacement_for(path, plan)) {
        error = plan.error ? std::strerror(plan.error) : "Not a plain file";
        return false;
    }
    std::vector<char> name(plan.temp_pattern.begin(), plan.temp_pattern.end());
    name.push_back('\0');
    const temp_file_guard guard;  // made and noted before a signal can look
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    file.stream = ::fdopen(fd, "wb");
    if (!file.stream) {
        error = std::strerror(errno);
        ::close(fd);
        ::unlink(name.data());
        return false;
    }
    file.target = plan.target;
    file.temp = name.data();
    file.mode = plan.mode;
    file.noted = temp_file_note(name.data());
    return true;
}

bool staged_commit(staged_file& file, std::string& error) {
    if (!file.stream) {
        error = "not open";
        return false;
    }
    const bool streamed = file.temp.empty();
    errno = 0;
    bool ok = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
    const int fd = ::fileno(file.stream);
    ok = ok && (streamed || (::fchmod(fd, static_cast<mode_t>(file.mode)) == 0 && ::fsync(fd) == 0));
    if (!ok) error = std::strerror(errno ? errno : EIO);
    if (std::fclose(file.stream) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    file.stream = nullptr;
    if (streamed) return ok;
    if (ok && ::rename(file.temp.c_str(), file.target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(file.temp.c_str());
    forget_temp(file);
    return ok;
}

void staged_abandon(staged_file& file) {
    if (!file.stream) return;
    std::fclose(file.stream);
    file.stream = nullptr;
    if (file.temp.empty()) return;
    ::unlink(file.temp.c_str());
    forget_temp(file);
}
