// The temporary files that exist at this moment, each written beside the file
// it will replace, noted so that a program ended by a signal can remove them
// from its handler: the table is fixed, noting and forgetting never allocate,
// and reading it takes only lock-free atomic loads.
#pragma once

#include <atomic>
#include <cstddef>

inline constexpr std::size_t temp_file_slots = 32;
inline constexpr std::size_t temp_file_name_max = 4096;  // bytes of a name, its 0 included

// Notes the temporary file `name`; returns the slot to forget it by, or -1
// when the table is full or the name too long (the file is then simply not
// removed by a signal).
int temp_file_note(const char* name) noexcept;

// Forgets slot (-1 is none).
void temp_file_forget(int slot) noexcept;

// Calls remove(name) for every file noted now. Safe in a signal handler when
// remove is: it reads the table through atomic loads alone.
void temp_files_each(void (*remove)(const char* name)) noexcept;
