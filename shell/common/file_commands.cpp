// The open, save and save-as commands over the platform's file access, and
// the texts of their messages and questions.
#include "shell/common/file_commands.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

void show(shell_state& state, const char* text) { state.platform->message(state.platform->context, text, ""); }

// Where a path's folder part ends: at its last separator ('/', and on
// Windows '\' and a drive's ':' too), or npos for a bare name.
std::size_t last_separator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("/\\:");
#else
    return path.find_last_of('/');
#endif
}

}  // namespace

std::string file_folder_of(const std::string& path) {
    const std::size_t slash = last_separator(path);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::string file_name_of(const std::string& path) {
    const std::size_t slash = last_separator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string file_temp_stem(const std::string& name) {
    constexpr std::size_t stem_bytes = 64;
    if (name.size() <= stem_bytes) return name;
    std::size_t n = stem_bytes;
    // Back to the first byte of a character: continuation bytes are 10xxxxxx.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

bool file_link_end(const std::string& path, std::string& end) {
    namespace fs = std::filesystem;
    // Linux itself follows at most 40 links in one lookup.
    constexpr int most_links = 40;
    fs::path at = file_path_of(path);
    for (int links = 0; links <= most_links; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error))) {
            end = file_text_of(at);
            return true;
        }
        const fs::path to = fs::read_symlink(at, error);
        if (error) break;  // changed meanwhile: the link itself is the end
        // A relative target is relative to the folder that holds the link.
        at = to.is_absolute() || !at.has_parent_path() ? to : at.parent_path() / to;
    }
    end = file_text_of(at);
    return !fs::is_symlink(fs::symlink_status(at));
}

const char* file_failed(file_cause* cause, const char* message, int system_error, const char* own) noexcept {
    if (cause) *cause = {system_error, own};
    return message;
}

// Built by appending: GCC 12 takes a quoted literal added before a string
// for an overlapping copy and warns.
std::string replace_question(const std::string& path) {
    std::string question = "\"";
    question += file_name_of(path);
    question += "\" already exists. Replace it?";
    return question;
}

std::string replace_detail(const std::string& path) {
    return "It is in the folder \"" + file_folder_of(path) + "\". Replacing it writes this world over what it holds.";
}

std::string file_detail(const std::string& path, const file_cause& cause) {
    std::string detail = path;
    const char* reason = cause.system_error ? std::strerror(cause.system_error) : cause.own;
    if (reason) {
        detail += '\n';
        detail += reason;
    }
    return detail;
}

namespace {

// A file message: the main line, with the secondary text made by detail();
// when no memory is left for that text the main line goes alone.
template <typename make_detail>
void show_about_file(shell_state& state, const char* text, make_detail detail) noexcept {
    std::string secondary;
    try {
        secondary = detail();
    } catch (...) {
        secondary.clear();
    }
    state.platform->message(state.platform->context, text, secondary.c_str());
}

// The lines the handler added to the error list, after the path.
std::string handler_detail(const shell_state& state, const std::string& path, std::int32_t first_line) {
    std::string detail = path;
    const std::int32_t count = state.engine->error_count();
    for (std::int32_t k = first_line; k < count; ++k) {
        if (const char* line = state.engine->error_line(k)) {
            detail += '\n';
            detail += line;
        }
    }
    return detail;
}

// Asks before "&Save" writes a world read only in part over its file.
bool may_replace_partial(shell_state& state) noexcept {
    try {
        const std::string question = partial_question(state.save_path);
        return state.platform->confirm(state.platform->context, question.c_str(), partial_detail);
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string partial_question(const std::string& path) {
    std::string question = "\"";
    question += file_name_of(path);
    question += "\" was read only in part. Replace it?";
    return question;
}

bool shell_open_file(shell_state& state, file_handler handler, bool keep_path) noexcept {
    std::string path;
    if (state.platform->open_dialog(state.platform->context, path) != dialog_chosen) return false;
    return shell_open_path(state, path, handler, keep_path);
}

bool shell_open_path(shell_state& state, const std::string& path, file_handler handler, bool keep_path) noexcept {
    std::string bytes;
    file_cause cause;
    if (const char* failure = file_read_whole(path, bytes, &cause)) {
        // A file that is not there is said to be missing, not a bad handle.
        // (Texts are compared, not pointers: each object file may hold its
        // own copy of the literal.)
        if (std::strcmp(failure, message_invalid_handle) == 0 && cause.system_error == ENOENT) {
            failure = message_missing;
            cause = {};
        }
        show_about_file(state, failure, [&] { return file_detail(path, cause); });
        return false;
    }
    // The new save target is copied before the world is touched, so taking
    // it once the handler has accepted the file cannot fail.
    std::string target;
    if (keep_path) {
        try {
            target = path;
        } catch (...) {
            show_about_file(state, message_read, [&] { return file_detail(path, {ENOMEM, nullptr}); });
            return false;
        }
    }
    // The handler cleans the bytes in place; an empty file is handed over with length 0.
    const std::int32_t first_line = state.engine->error_count();
    const std::int32_t result =
        handler(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    if (result == -1)
        show_about_file(state, message_processing, [&] { return handler_detail(state, path, first_line); });
    // Only a world that was read becomes the save target: "&Save" must not
    // write over a file that was refused, nor over a script.
    if (result == 0 && keep_path) {
        state.save_path.swap(target);
        // A world accepted with warning lines was read only in part: it is
        // said so at once, and "&Save" asks before writing it over the file.
        state.partial_file = state.engine->error_count() > first_line;
        if (state.partial_file && state.platform->warning) {
            std::string detail;
            try {
                detail = handler_detail(state, path, first_line);
                detail += "\nSaving this world over the file would lose the rest of it.";
            } catch (...) {
                detail.clear();
            }
            state.platform->warning(state.platform->context, message_partial, detail.c_str());
        }
    }
    return result == 0;
}

bool shell_save(shell_state& state) noexcept {
    if (state.partial_file && !may_replace_partial(state)) return false;
    std::uint32_t length = 0;
    std::uint8_t* block = state.engine->write_simulation(length);
    if (!block) {
        show_about_file(state, message_write, [&] {
            return file_detail(state.save_path, {0, "The world could not be put into a file's form"});
        });
        return false;
    }
    file_cause cause;
    const char* failure = file_replace(state.save_path, block, length, &cause);
    state.engine->release(block);
    if (failure) {
        show_about_file(state, failure, [&] { return file_detail(state.save_path, cause); });
        return false;
    }
    // What the file holds now is the world: nothing of it is unsaved.
    state.changed = false;
    state.unsaved_cycles = 0;
    state.partial_file = false;
    return true;
}

namespace {

// Asks before the file at path is replaced; true to go on. Without memory
// for the question nothing is replaced.
bool may_replace(shell_state& state, const std::string& path) noexcept {
    if (!file_present(path)) return true;
    try {
        const std::string question = replace_question(path);
        const std::string detail = replace_detail(path);
        return state.platform->confirm(state.platform->context, question.c_str(), detail.c_str());
    } catch (...) {
        return false;
    }
}

}  // namespace

bool shell_save_as(shell_state& state) noexcept {
    std::string path;
    for (;;) {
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
        // The question is asked about the name that will be written, so a
        // name that receives the suffix cannot replace a file unasked.
        if (may_replace(state, path)) break;
    }
    state.save_path.swap(path);
    state.partial_file = false;  // a name chosen (and any replacing agreed to) anew
    (void)shell_save(state);
    return true;
}
void save_as_suffix(std::string& path) {
    const std::size_t n = path.size();
    if (n < 4 || path[n - 4] != '.') path += ".tvl";
}
