// Output files that replace their target only when complete, on Windows:
// the stream writes to a temporary file beside the target (wide names), which
// is flushed to disk and renamed over the target in one step on commit.
// Windows names no stream of the program as a path: every output is a file.
#include "shell/cli/staged_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "shell/common/file_access.h"
#include "shell/common/temp_files.h"
#include "shell/common/windows_files.h"
#include "shell/common/windows_text.h"

int output_stream(const std::string&, bool& foreign) {
    foreign = false;
    return -1;
}

std::string folder_refusal(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(wide_text(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno_from_windows(GetLastError());
        return std::strerror(errno);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::strerror(ENOTDIR);
    // A file made and removed at once says what attributes alone cannot: a
    // folder whose permissions take no new files, a read-only medium.
    std::wstring probe;
    const HANDLE handle = windows_temp_beside(folder + "\\probe", probe);
    if (handle == INVALID_HANDLE_VALUE) return std::strerror(errno);
    CloseHandle(handle);
    DeleteFileW(probe.c_str());
    return {};
}

std::string output_refusal(const std::string& path) {
    if (!windows_replaceable(wide_text(path))) return "Not a plain file";
    return folder_refusal(file_folder_of(path));
}

const char* output_write(const std::string& path, const std::uint8_t* bytes, std::size_t length, file_cause* cause) {
    return file_replace(path, bytes, length, cause);
}

// The Windows form of the staged output: the caller writes to a stream over a temporary file, and
// commit or abandon ends it. The file starts as a system handle, which is wrapped in a C runtime
// descriptor and then in a stream, so closing the stream closes all three. Names are kept as UTF-8
// in the shared struct and widened again for each system call.
bool staged_open(staged_file& file, const std::string& path, std::string& error) {
    staged_abandon(file);
    const std::wstring target = wide_text(path);
    if (!windows_replaceable(target)) {
        error = "Not a plain file";
        return false;
    }
    std::wstring temp;
    const HANDLE handle = windows_temp_beside(path, temp);
    if (handle == INVALID_HANDLE_VALUE) {
        error = std::strerror(errno);
        return false;
    }
    // On success the descriptor owns the handle. Binary mode keeps "\n" from being written as
    // "\r\n".
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    file.stream = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (!file.stream) {
        error = std::strerror(errno);
        // Only the outermost owner is closed: the handle itself if no descriptor was made,
        // otherwise the descriptor, which closes the handle with it.
        if (fd < 0) CloseHandle(handle);
        else _close(fd);
        DeleteFileW(temp.c_str());
        return false;
    }
    file.target = path;
    file.temp = utf8_text(temp);
    file.noted = temp_file_note(file.temp.c_str());
    return true;
}

bool staged_commit(staged_file& file, std::string& error) {
    if (!file.stream) {
        error = "not open";
        return false;
    }
    // The runtime's buffer must reach the system first, because FlushFileBuffers knows only of
    // bytes already handed over.
    bool ok = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.stream)));
    if (ok && !FlushFileBuffers(handle)) {
        // System calls report through GetLastError, so the code is turned into errno and the one
        // strerror below serves both kinds of failure.
        errno_from_windows(GetLastError());
        ok = false;
    }
    if (!ok) error = std::strerror(errno);
    // The close comes before the replacement and the deletion, as Windows can refuse to rename or
    // delete a file that is still open.
    if (std::fclose(file.stream) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    file.stream = nullptr;
    const std::wstring temp = wide_text(file.temp);
    if (ok && !windows_replace(temp, wide_text(file.target))) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) DeleteFileW(temp.c_str());
    temp_file_forget(file.noted);
    file.noted = -1;
    file.temp.clear();
    return ok;
}

void staged_abandon(staged_file& file) {
    if (!file.stream) return;
    std::fclose(file.stream);
    file.stream = nullptr;
    DeleteFileW(wide_text(file.temp).c_str());
    temp_file_forget(file.noted);
    file.noted = -1;
    file.temp.clear();
}
