// The page's shell: the desktop shell's state and logic (shell/common) bound
// to the real engine and to the page's services, which live in JavaScript.
// The page's dialogs run apart from the shell: a file is picked, or a name
// typed, first; the command then runs with that choice as its dialog's answer.
#pragma once

#include <cstdint>
#include <string>

#include "shell/common/shell_state.h"

// Where the page keeps files in the module's memory file system: files the
// user picked (then opened from here) and files saved (then downloaded).
inline constexpr const char* web_picked_folder = "/picked";
inline constexpr const char* web_saved_folder = "/saved";

struct web_shell {
    shell_state state;
    shell_engine engine{};
    // The answer the next file dialog gives: the chosen path, or none chosen.
    int dialog_answer = dialog_cancelled;
    std::string dialog_path;
    // The answer the next save dialog gives when the page asked for a name
    // ahead of a command that saves first (Save in the unsaved-work question).
    int save_answer = dialog_cancelled;
    std::string save_path;
    // The answer the page gave to the unsaved-work question before the
    // command that asks it; cancel when none was given.
    unsaved_answer unsaved = unsaved_answer::cancel;
    // Frames run since the last world was made (start, "&New", "&Open...").
    std::uint32_t world_frames = 0;
    // The time value of frame k of a world is k, as the runner's --frames:
    // the page then repeats exactly. Otherwise it follows real time.
    bool frame_clock = false;
    // Set when the simulation was written for a save, and when a message was
    // shown: a save that wrote and showed nothing succeeded.
    bool wrote_simulation = false;
    bool showed_message = false;
};

[[nodiscard]] web_shell& web_shell_get() noexcept;

// The page's services as the shell logic calls them.
[[nodiscard]] const shell_platform& web_platform() noexcept;

// The engine entries, counting worlds and writes for the page.
[[nodiscard]] const shell_engine& web_engine() noexcept;
