// UTF-8 inside the program, UTF-16 at the Windows calls: the two conversions.
#pragma once

#include <string>

// Both throw std::bad_alloc when out of memory. Text that is not valid in its
// encoding converts with the replacement character in place of the bad part.
[[nodiscard]] std::wstring wide_text(const std::string& utf8);
[[nodiscard]] std::string utf8_text(const std::wstring& wide);
