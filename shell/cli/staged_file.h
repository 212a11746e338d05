// The runner's output files. A file output replaces its target only when
// complete: the bytes go to a temporary file beside the target, which is
// renamed over it on commit and removed on abandon. An output that names one
// of the program's own open streams (/dev/stdout, /dev/stderr, /dev/fd/N) is
// written through that stream instead, as the shell opened it (appending
// where it appends): the file behind it is never replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct file_cause;

struct staged_file {
    std::string target;   // the path the file will replace (a link's own target)
    std::string temp;     // the temporary file beside it; none for a stream
    unsigned mode = 0;    // the permissions the file gets
    int noted = -1;       // its slot in the table of temporary files (shell/common/temp_files.h)
    std::FILE* stream = nullptr;
};

// Creates the temporary file for path (or opens its stream). False with a
// reason in error.
[[nodiscard]] bool staged_open(staged_file& file, const std::string& path, std::string& error);

// Flushes the bytes to disk and renames the temporary file over the target
// (with the permissions file_replacement_for chose when it was opened); a
// stream is flushed. False with a reason in error; the target is then as it
// was and the temporary file is gone.
[[nodiscard]] bool staged_commit(staged_file& file, std::string& error);

// Closes and removes the temporary file; nothing happens when none is open.
// (What went into a stream stays written.)
void staged_abandon(staged_file& file);

// The program's open file a path names through /proc (the end of
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N and links to them):
// its descriptor, or -1 for a path that names a file. A path that names
// another program's open file is foreign.
[[nodiscard]] int output_stream(const std::string& path, bool& foreign);

// Why an output file cannot be written, checked before a run: the system's
// reason ("Permission denied", "No such file or directory" for a missing
// folder, "Bad file descriptor" for a stream not open for writing) or our own
// ("Not a plain file"); empty when it can be. An output is a stream of the
// program, a plain file, or a new name in a folder the run may write in.
[[nodiscard]] std::string output_refusal(const std::string& path);

// Why a folder cannot take new entries, found by making and removing a
// hidden file in it: as output_refusal; empty when it can.
[[nodiscard]] std::string folder_refusal(const std::string& folder);

// Writes an output made whole at the end: through its stream, or replacing
// the file (file_replace). Returns none, or the failing step's message with
// its cause.
[[nodiscard]] const char* output_write(const std::string& path, const std::uint8_t* bytes, std::size_t length,
                                       file_cause* cause);
