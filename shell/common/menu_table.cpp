// Look-ups over the menu table and the conversion of its labels to the
// toolkit's mnemonic form.
#include "shell/common/menu_table.h"

int menu_index(std::uint16_t id) noexcept {
    if (id == 0) return -1;
    for (std::size_t i = 0; i < menu_entry_count; ++i)
        if (menu_table[i].id == id) return static_cast<int>(i);
    return -1;
}

bool menu_mnemonic_label(const char* label, char* out, std::size_t capacity) noexcept {
    if (capacity == 0) return false;
    std::size_t n = 0;
    for (const char* p = label; *p; ++p) {
        const bool doubled = *p == '_';
        const std::size_t need = doubled ? 2 : 1;
        if (n + need >= capacity) {
            out[n] = '\0';
            return false;
        }
        if (doubled) out[n++] = '_';
        out[n++] = *p == '&' ? '_' : *p;
    }
    out[n] = '\0';
    return true;
}

std::uint16_t menu_accelerator_id(char letter) noexcept {
    const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (const menu_accelerator& a : menu_accelerators)
        if (a.letter == upper) return a.id;
    return 0;
}
