// The table of temporary files that exist at this moment.
#include "shell/common/temp_files.h"

#include <cstring>
#include <initializer_list>

namespace {

// A slot's name is written while its flag is clear and shown by setting the
// flag afterwards, so a handler that sees the flag set sees a whole name.
struct temp_slot {
    std::atomic<bool> claimed{false};  // taken by a writer
    std::atomic<bool> noted{false};    // name complete, file may exist
    std::atomic<bool> folder{false};   // a folder rather than a file
    char name[temp_file_name_max];
};

temp_slot slots[temp_file_slots];

static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

int note(const char* name, bool folder) noexcept {
    const std::size_t length = std::strlen(name);
    if (length >= temp_file_name_max) return -1;
    for (std::size_t i = 0; i < temp_file_slots; ++i) {
        bool expected = false;
        if (!slots[i].claimed.compare_exchange_strong(expected, true)) continue;
        std::memcpy(slots[i].name, name, length + 1);
        slots[i].folder.store(folder, std::memory_order_relaxed);
        slots[i].noted.store(true, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

int temp_file_note(const char* name) noexcept { return note(name, false); }

int temp_folder_note(const char* name) noexcept { return note(name, true); }

void temp_file_forget(int slot) noexcept {
    if (slot < 0 || static_cast<std::size_t>(slot) >= temp_file_slots) return;
    slots[slot].noted.store(false, std::memory_order_release);
    slots[slot].claimed.store(false, std::memory_order_release);
}

void temp_files_each(void (*remove_file)(const char* name), void (*remove_folder)(const char* name)) noexcept {
    for (const bool folders : {false, true})
        for (temp_slot& slot : slots)
            if (slot.noted.load(std::memory_order_acquire) && slot.folder.load(std::memory_order_relaxed) == folders)
                (folders ? remove_folder : remove_file)(slot.name);
}

#if TARVOLEN_HOLD_SIGNALS

temp_file_guard::temp_file_guard() noexcept {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, &held);
}

temp_file_guard::~temp_file_guard() { pthread_sigmask(SIG_SETMASK, &held, nullptr); }

#else

temp_file_guard::temp_file_guard() noexcept = default;
temp_file_guard::~temp_file_guard() = default;

#endif
