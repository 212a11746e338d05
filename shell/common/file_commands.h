// The File menu's file work: reading a chosen file whole into a handler,
// writing the simulation to save_path without ever destroying the old file,
// and the save-as dialog with its ".tvl" suffix rule. Failures are shown in
// messages captioned "Tarvolen File Error".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/common/file_access.h"
#include "shell/common/shell_state.h"

inline constexpr const char* file_error_caption = "Tarvolen File Error";
inline constexpr const char* open_dialog_title = "Tarvolen File Open...";
inline constexpr const char* save_dialog_title = "Tarvolen File Save...";
inline constexpr const char* replace_dialog_title = "Tarvolen File Replace";
inline constexpr const char* open_filter_name = "All Files (*.*)";
inline constexpr const char* save_filter_name = "Tarvolen Files (*.tvl)";

inline constexpr const char* message_invalid_handle = "Invalid file handle";
inline constexpr const char* message_file_size = "Unable to get file size";
inline constexpr const char* message_file_pointer = "Unable to set file pointer";
inline constexpr const char* message_read = "Unable to read from file";
inline constexpr const char* message_processing = "File processing failed";
inline constexpr const char* message_write = "Unable to write to file";
inline constexpr const char* message_eof = "Unable to set EOF";
inline constexpr const char* message_save_as = "Unable to save file";
inline constexpr const char* message_too_large = "File too large to open";
inline constexpr const char* message_missing = "File does not exist";
inline constexpr const char* warning_caption = "Tarvolen File Warning";
inline constexpr const char* message_partial = "Only part of the file could be read";
inline constexpr const char* partial_detail =
    "This world holds only what was read. Replacing the file writes it over all the file held.";

// No simulation file or script comes near this size (a full world's file is a
// few tens of kilobytes); a larger file is refused before it is read.
inline constexpr std::uint64_t file_open_limit = 64u << 20;

// Shows the open dialog; on a choice reads the file whole and hands its bytes
// to handler. When keep_path is set and the handler accepted the file, its
// path becomes save_path ("&Open..."; "Open Script..." and a refused file
// leave the save target alone); a world accepted with warning lines (read
// only in part) is shown in a warning and marked partial_file. Returns true
// exactly when the file was read and the handler returned 0.
bool shell_open_file(shell_state& state, file_handler handler, bool keep_path) noexcept;

// shell_open_file after the dialog: the same for a path already chosen.
bool shell_open_path(shell_state& state, const std::string& path, file_handler handler,
                     bool keep_path) noexcept;

// Writes the simulation (engine.write_simulation) to save_path through a
// temporary file beside it that is renamed into place. True on success,
// after which the world holds no unsaved work. A world read only in part
// from save_path is written over it only when the user agrees.
bool shell_save(shell_state& state) noexcept;

// Shows the save dialog; on a choice applies the suffix rule, and when a file
// already stands at the name so made, asks before replacing it (the question
// names that file). Going on makes the path save_path and saves; declining
// shows the dialog again with the name offered, and cancelling there writes
// nothing. True when a name was chosen, whatever the write did.
bool shell_save_as(shell_state& state) noexcept;

// The question asked before "&Save" writes a world read only in part over
// the file at path. May throw std::bad_alloc.
[[nodiscard]] std::string partial_question(const std::string& path);

// The question asked before Save As replaces the file at path, naming it,
// and its secondary text, naming the folder it is in. May throw std::bad_alloc.
[[nodiscard]] std::string replace_question(const std::string& path);
[[nodiscard]] std::string replace_detail(const std::string& path);

// The secondary text of a file message: the file's path, then the reason on
// a line of its own (the system's error text, or our own reason); no reason
// line when there is none. May throw std::bad_alloc.
[[nodiscard]] std::string file_detail(const std::string& path, const file_cause& cause);

// The suffix rule: ".tvl" is appended unless the character four places from
// the end is a '.' (so names ending in any dot and three characters keep
// their name); a name shorter than four characters always receives it.
void save_as_suffix(std::string& path);
