// Files on Windows: wide names throughout, whole-file reading of plain files
// only, and replacement through a flushed temporary file beside the target
// that takes the target's place in one step.
#include "shell/common/file_access.h"

#include <windows.h>

#include <cerrno>

#include "shell/common/file_commands.h"
#include "shell/common/temp_files.h"
#include "shell/common/windows_files.h"
#include "shell/common/windows_text.h"

namespace {

struct error_code {
    DWORD code;
    int reason;
};

constexpr error_code error_codes[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOENT}, {ERROR_INVALID_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},     {ERROR_SHARING_VIOLATION, EACCES}, {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},      {ERROR_FILE_EXISTS, EEXIST},    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},         {ERROR_HANDLE_DISK_FULL, ENOSPC}, {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},       {ERROR_DIRECTORY, ENOTDIR},     {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
};

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool write_all(HANDLE file, const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const DWORD piece = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(file, bytes, piece, &written, nullptr) || written == 0) return false;
        bytes += written;
        length -= written;
    }
    return true;
}

// errno for a Windows error code, after errno_from_windows.
int reason_of(DWORD code);

}  // namespace

void errno_from_windows(DWORD code) noexcept {
    errno = EIO;
    for (const error_code& e : error_codes)
        if (e.code == code) errno = e.reason;
}

bool windows_replaceable(const std::wstring& target) noexcept {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

HANDLE windows_temp_beside(const std::string& target, std::wstring& temp) {
    std::string folder = file_folder_of(target);
    if (folder.back() != '\\' && folder.back() != '/' && folder.back() != ':') folder += '\\';
    const std::wstring base = wide_text(folder + "~" + file_temp_stem(file_name_of(target)) + ".");
    // A name nobody else holds: the process, the time and a counter; a name
    // that exists already is passed over (CREATE_NEW never opens it).
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long mark = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                                        GetTickCount64() ^ (static_cast<unsigned long long>(++counter) << 20);
        wchar_t suffix[24];
        _snwprintf(suffix, 24, L"%llx.tmp", mark);
        suffix[23] = L'\0';
        temp = base + suffix;
        const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            errno_from_windows(code);
            return INVALID_HANDLE_VALUE;
        }
    }
    errno = EEXIST;
    return INVALID_HANDLE_VALUE;
}

bool windows_replace(const std::wstring& temp, const std::wstring& target) noexcept {
    // A rename over the old file: in one step, and refused while another
    // program holds the old file open. The replaced file's attributes
    // (hidden, archive...) go on to the new one.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        errno_from_windows(GetLastError());
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(target.c_str(), attributes);
    return true;
}

namespace {

int reason_of(DWORD code) {
    errno_from_windows(code);
    return errno;
}

}  // namespace

const char* file_read_whole(const std::string& path, std::string& bytes, file_cause* cause) noexcept {
    bytes.clear();
    std::wstring name;
    try {
        name = wide_text(path);
    } catch (...) {
        return file_failed(cause, message_invalid_handle, ENOMEM);
    }
    // A folder is no file to read (opening one fails with "access denied",
    // which would give the wrong message).
    if (is_folder(name)) return file_failed(cause, message_read, EISDIR);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file_failed(cause, message_invalid_handle, reason_of(GetLastError()));
    const char* failure = nullptr;
    LARGE_INTEGER size{};
    // Only a file on a disk has a size to read whole (a pipe, the console or
    // a device has none).
    if (GetFileType(file) != FILE_TYPE_DISK) {
        failure = file_failed(cause, message_read, 0, "Not a plain file (a pipe or a device)");
    } else if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        failure = file_failed(cause, message_file_size, reason_of(GetLastError()));
    } else if (static_cast<std::uint64_t>(size.QuadPart) > file_open_limit) {
        failure = file_failed(cause, message_too_large, 0, "Larger than the 64 MiB a world or script may have");
    } else if (LARGE_INTEGER start{}; !SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        failure = file_failed(cause, message_file_pointer, reason_of(GetLastError()));
    } else {
        const std::size_t length = static_cast<std::size_t>(size.QuadPart);
        try {
            bytes.resize(length);
        } catch (...) {
            failure = file_failed(cause, message_read, ENOMEM);
        }
        std::size_t got = 0;
        int error = 0;
        while (!failure && got < length) {
            DWORD n = 0;
            if (!ReadFile(file, bytes.data() + got, static_cast<DWORD>(length - got), &n, nullptr)) {
                error = reason_of(GetLastError());
                break;
            }
            if (n == 0) break;
            got += n;
        }
        if (!failure && got < length) {
            bytes.clear();
            failure = file_failed(cause, message_read, error,
                                  error ? nullptr : "The file became shorter while it was read");
        }
    }
    CloseHandle(file);
    return failure;
}

const char* file_replace(const std::string& path, const std::uint8_t* bytes, std::size_t length,
                         file_cause* cause) noexcept {
    if (path.empty()) return file_failed(cause, message_invalid_handle, ENOENT);
    std::wstring target, temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    // The names are built before anything is created; running out of memory
    // here is a file that could not be opened.
    try {
        target = wide_text(path);
        if (!windows_replaceable(target)) return file_failed(cause, message_invalid_handle, 0, "Not a plain file");
        file = windows_temp_beside(path, temp);
    } catch (...) {
        return file_failed(cause, message_invalid_handle, ENOMEM);
    }
    if (file == INVALID_HANDLE_VALUE) return file_failed(cause, message_invalid_handle, errno);
    int noted = -1;  // removed should an interrupt end the program
    try {
        noted = temp_file_note(utf8_text(temp).c_str());
    } catch (...) {
    }
    int error = 0;
    if (!write_all(file, bytes, length) || !FlushFileBuffers(file)) error = reason_of(GetLastError());
    if (!CloseHandle(file) && !error) error = reason_of(GetLastError());
    if (!error && !windows_replace(temp, target)) error = errno;
    if (error) DeleteFileW(temp.c_str());
    temp_file_forget(noted);
    return error ? file_failed(cause, message_write, error) : nullptr;
}

bool file_present(const std::string& path) noexcept {
    try {
        const DWORD attributes = GetFileAttributesW(wide_text(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    } catch (...) {
        return false;
    }
}

int file_make_folder(const std::string& path) noexcept {
    try {
        const std::wstring name = wide_text(path);
        if (CreateDirectoryW(name.c_str(), nullptr)) return 0;
        const DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS && is_folder(name)) return 0;
        errno_from_windows(code);
        return errno;
    } catch (...) {
        return ENOMEM;
    }
}

void file_remove(const std::string& path) noexcept {
    try {
        DeleteFileW(wide_text(path).c_str());
    } catch (...) {
    }
}
