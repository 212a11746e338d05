// Output files that replace their target only when complete.
#include "shell/cli/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/common/file_commands.h"
#include "shell/common/temp_files.h"

// Writes an output through a temporary file beside its target, so that a failed or abandoned run
// leaves the old target in place. Opening hands the caller a stream to write to, and then either
// commit renames the finished file over the target or abandon deletes it. A non-null stream marks
// a staged_file as open, and both endings reset it, so abandoning after a commit does nothing.
bool staged_open(staged_file& file, const std::string& path, std::string& error) {
    staged_abandon(file);
    file_replacement plan;
    if (!file_replacement_for(path, plan)) {
        error = plan.error ? std::strerror(plan.error) : "Not a plain file";
        return false;
    }
    // mkostemp writes the chosen name over the pattern's X characters, so it needs a writable copy
    // with its own terminating null.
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
        // The reason is read before the clean-up, since close and unlink may change errno.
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
    // ferror also catches a write that failed earlier, which a successful last flush would not
    // show.
    bool ok = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
    const int fd = ::fileno(file.stream);
    // Permissions and contents are settled before the rename, so the target never appears under
    // its name half written or with mkostemp's private mode.
    ok = ok && ::fchmod(fd, static_cast<mode_t>(file.mode)) == 0 && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    // The stream is closed even after a failure, but a close error is reported only when no
    // earlier step has failed.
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
    temp_file_forget(file.noted);
    file.noted = -1;
    file.temp.clear();
    return ok;
}

void staged_abandon(staged_file& file) {
    if (!file.stream) return;
    std::fclose(file.stream);
    file.stream = nullptr;
    ::unlink(file.temp.c_str());
    temp_file_forget(file.noted);
    file.noted = -1;
    file.temp.clear();
}
