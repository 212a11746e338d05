// Replacing a file on Windows in one step, shared by every writer that goes
// through a temporary file (the shell's saves, the runner's outputs and its
// streamed trace).
#pragma once

#include <windows.h>

#include <string>

// Sets errno from a Windows error code, so messages can name the reason.
void errno_from_windows(DWORD code) noexcept;

// True when nothing is at target or a plain file is (not a folder or device).
[[nodiscard]] bool windows_replaceable(const std::wstring& target) noexcept;

// Creates a new, empty temporary file in the folder of target (a UTF-8
// path), open for writing; its name goes to temp. INVALID_HANDLE_VALUE on
// failure (errno set). May throw std::bad_alloc.
[[nodiscard]] HANDLE windows_temp_beside(const std::string& target, std::wstring& temp);

// Puts the flushed and closed temporary file in the place of target in one
// step; a replaced file's attributes go on to the new one. False on failure (errno set); the temporary
// file is then still there for the caller to remove.
[[nodiscard]] bool windows_replace(const std::wstring& temp, const std::wstring& target) noexcept;
