// An output file written as a stream (the trace) that replaces its target
// only when complete: the bytes go to a temporary file beside the target,
// which is renamed over it on commit and removed on abandon.
#pragma once

#include <cstdio>
#include <string>

struct staged_file {
    std::string target;   // the path the file will replace (a link's own target)
    std::string temp;     // the temporary file beside it
    unsigned mode = 0;    // the permissions the file gets
    int noted = -1;       // its slot in the table of temporary files (shell/common/temp_files.h)
    std::FILE* stream = nullptr;
};

// Creates the temporary file for path. False with a reason in error.
[[nodiscard]] bool staged_open(staged_file& file, const std::string& path, std::string& error);

// Flushes the bytes to disk and renames the temporary file over the target
// (with the permissions file_replacement_for chose when it was opened). False with a reason in error; the
// target is then as it was and the temporary file is gone.
[[nodiscard]] bool staged_commit(staged_file& file, std::string& error);

// Closes and removes the temporary file; nothing happens when none is open.
void staged_abandon(staged_file& file);
