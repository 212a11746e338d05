// UTF-8 and UTF-16 through the system's own converters.
#include "shell/common/windows_text.h"

#include <windows.h>

// Each conversion calls the system twice: without a buffer to measure the result, then to fill a
// string of that size.
std::wstring wide_text(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A failed measurement gives 0, so the caller gets an empty string, not an error.
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string utf8_text(const std::wstring& wide) {
    // The converter rejects a zero length.
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    // n counts no terminator, as the length was passed explicitly: L"é" gives 2.
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}
