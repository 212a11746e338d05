// The page's services behind the shell logic: the two file dialogs answer
// with what the page chose before the command ran, messages, menu changes,
// the terrain view and the population window shown or hidden and the end of
// the program go to the page's JavaScript, and the clock is the page's or the frames'.
#include <emscripten.h>

#include "shell/common/engine_binding.h"
#include "shell/common/file_commands.h"
#include "shell/web/web_shell.h"

// The page's handlers, set on the module by the page before it starts.
EM_JS(void, page_message, (const char* caption, const char* text, const char* detail), {
    Module.page.message(UTF8ToString(caption), UTF8ToString(text), UTF8ToString(detail));
});
EM_JS(void, page_map_visible, (int shown), { Module.page.mapVisible(shown !== 0); });
EM_JS(void, page_zoom_changed, (int zoom), { Module.page.zoomChanged(zoom); });
EM_JS(void, page_menu_changed, (int id), { Module.page.menuChanged(id); });
EM_JS(void, page_terrain_visible, (int shown), { Module.page.terrainVisible(shown !== 0); });
EM_JS(void, page_quit, (), { Module.page.quit(); });
EM_JS(void, page_population_visible, (int shown), { Module.page.populationVisible(shown !== 0); });

namespace {

int answer_dialog(void*, std::string& path) {
    web_shell& web = web_shell_get();
    const int answer = web.dialog_answer;
    if (answer == dialog_chosen) path = web.dialog_path;
    web.dialog_answer = dialog_cancelled;
    return answer;
}

// The save dialog of a command that saves first takes the name the page
// asked for ahead; Save As itself answers as the open dialog does.
int answer_save_dialog(void* context, std::string& path) {
    web_shell& web = web_shell_get();
    if (web.save_answer != dialog_chosen) return answer_dialog(context, path);
    path = web.save_path;
    web.save_answer = dialog_cancelled;
    return dialog_chosen;
}

// The page asked the question before the command ran: its answer, once.
unsaved_answer ask_unsaved(void*, const char*, const char*) {
    web_shell& web = web_shell_get();
    const unsaved_answer answer = web.unsaved;
    web.unsaved = unsaved_answer::cancel;
    return answer;
}

// The file's name as the user knows it: the page's own folders in the
// module's file system are left out of the secondary text.
std::string user_detail(const char* detail) {
    std::string text = detail ? detail : "";
    for (const char* folder : {web_picked_folder, web_saved_folder}) {
        const std::string prefix = std::string(folder) + "/";
        if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    }
    return text;
}

void message(void*, const char* text, const char* detail) {
    web_shell_get().showed_message = true;
    page_message(file_error_caption, text, user_detail(detail).c_str());
}

// A warning writes nothing and fails nothing: a save that follows it still counts.
void warning(void*, const char* text, const char* detail) {
    page_message(warning_caption, text, user_detail(detail).c_str());
}

// A save replaces nothing of the user's: the file is downloaded, and the
// browser keeps an older download of the same name beside the new one.
// Only the page's own copy in memory is written over, so no question is asked.
bool confirm(void*, const char*, const char*) { return true; }

void menu_changed(void*, std::uint16_t id) { page_menu_changed(id); }
void terrain_visible(void*, bool shown) { page_terrain_visible(shown ? 1 : 0); }
void quit(void*) { page_quit(); }
void population_visible(void*, bool shown) { page_population_visible(shown ? 1 : 0); }
void map_visible(void*, bool shown) { page_map_visible(shown ? 1 : 0); }
void zoom_changed(void*, std::uint32_t zoom) { page_zoom_changed(static_cast<int>(zoom)); }

// Milliseconds whose time value (ms * 60 / 1000) is the frame's number k:
// the least such count, k * 1000 / 60 rounded up.
std::uint32_t frame_clock_ms(std::uint32_t frame) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(frame) * 1000 + 59) / 60);
}

std::uint32_t clock_ms(void*) {
    const web_shell& web = web_shell_get();
    if (web.frame_clock) return frame_clock_ms(web.world_frames);
    return static_cast<std::uint32_t>(emscripten_get_now());  // milliseconds since the page started
}

const shell_platform platform{
    .context = nullptr, .open_dialog = answer_dialog, .save_dialog = answer_save_dialog, .message = message,
    .confirm = confirm, .menu_changed = menu_changed, .terrain_visible = terrain_visible, .quit = quit,
    .clock_ms = clock_ms, .population_visible = population_visible, .ask_unsaved = ask_unsaved, .warning = warning,
    .map_visible = map_visible, .zoom_changed = zoom_changed,
};

std::uint8_t* counted_init(std::uint8_t mode, std::uint32_t seed) {
    web_shell_get().world_frames = 0;
    return engine_binding().init(mode, seed);
}

std::uint8_t* counted_write(std::uint32_t& length) {
    web_shell_get().wrote_simulation = true;
    return engine_binding().write_simulation(length);
}

shell_engine make_engine() {
    shell_engine engine = engine_binding();
    engine.init = counted_init;
    engine.write_simulation = counted_write;
    return engine;
}

const shell_engine engine = make_engine();

}  // namespace

web_shell& web_shell_get() noexcept {
    static web_shell shell;
    return shell;
}

const shell_platform& web_platform() noexcept { return platform; }

const shell_engine& web_engine() noexcept { return engine; }
