// The open, save and save-as commands over the platform's file access.
#include "shell/common/file_commands.h"

namespace {

void show(shell_state& state, const char* text) { state.platform->message(state.platform->context, text); }

}  // namespace

bool shell_open_file(shell_state& state, file_handler handler, bool keep_path) noexcept {
    std::string path;
    if (state.platform->open_dialog(state.platform->context, path) != dialog_chosen) return false;
    return shell_open_path(state, path, handler, keep_path);
}

bool shell_open_path(shell_state& state, const std::string& path, file_handler handler, bool keep_path) noexcept {
    std::string bytes;
    if (const char* failure = file_read_whole(path, bytes)) {
        show(state, failure);
        return false;
    }
    // The new save target is copied before the world is touched, so taking
    // it once the handler has accepted the file cannot fail.
    std::string target;
    if (keep_path) {
        try {
            target = path;
        } catch (...) {
            show(state, message_read);
            return false;
        }
    }
    // The handler cleans the bytes in place; an empty file is handed over with length 0.
    const std::int32_t result =
        handler(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    if (result == -1) show(state, message_processing);
    // Only a world that was read becomes the save target: "&Save" must not
    // write over a file that was refused, nor over a script.
    if (result == 0 && keep_path) state.save_path.swap(target);
    return result == 0;
}

bool shell_save(shell_state& state) noexcept {
    std::uint32_t length = 0;
    std::uint8_t* block = state.engine->write_simulation(length);
    if (!block) {
        show(state, message_write);
        return false;
    }
    const char* failure = file_replace(state.save_path, block, length);
    state.engine->release(block);
    if (failure) {
        show(state, failure);
        return false;
    }
    return true;
}

bool shell_save_as(shell_state& state) noexcept {
    std::string path;
    const int chosen = state.platform->save_dialog(state.platform->context, path);
    if (chosen != dialog_chosen) {
        if (chosen == dialog_failed) show(state, message_save_as);
        return false;
    }
    try {
        save_as_suffix(path);
    } catch (...) {
        show(state, message_save_as);  // no name could be made: as if the dialog had failed
        return false;
    }
    state.save_path.swap(path);
    (void)shell_save(state);
    return true;
}

void save_as_suffix(std::string& path) {
    const std::size_t n = path.size();
    if (n < 4 || path[n - 4] != '.') path += ".tvl";
}
