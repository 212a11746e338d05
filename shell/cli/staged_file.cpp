// Output files that replace their target only when complete.
#include "shell/cli/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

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

// 0666 less the umask for a new file, a replaced file's own permissions.
mode_t mode_for(const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool staged_open(staged_file& file, const std::string& path, std::string& error) {
    staged_abandon(file);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    const std::string pattern = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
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
    file.target = path;
    file.temp = name.data();
    return true;
}

bool staged_commit(staged_file& file, std::string& error) {
    if (!file.stream) {
        error = "not open";
        return false;
    }
    bool ok = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
    const int fd = ::fileno(file.stream);
    ok = ok && ::fchmod(fd, mode_for(file.target)) == 0 && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    if (std::fclose(file.stream) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    file.stream = nullptr;
    if (ok && ::rename(file.temp.c_str(), file.target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(file.temp.c_str());
    file.temp.clear();
    return ok;
}

void staged_abandon(staged_file& file) {
    if (!file.stream) return;
    std::fclose(file.stream);
    file.stream = nullptr;
    ::unlink(file.temp.c_str());
    file.temp.clear();
}
