// A run's checkpoints: the run kept whole in one file (its world through the
// engine's byte image, files/world_state.h; the options that shape its
// outputs; its outputs so far) every --checkpoint-every and when an
// interrupt stops it, and a run continued from one with --resume, whose
// outputs come out byte for byte as one run without the break makes them.
//
// The payload of the file (shell/cli/checkpoint_file.h), little-endian:
//   u64 cycles run; u32 seed; open and script names (u32 length, bytes each);
//   u64 --every; u8 trace kept, u8 rows kept; u8 --select given, i32 its value;
//   u8 script loaded, u64 cycle it failed in; u64 births and deaths before
//   the run; u64 births and deaths at the last row, u64 cycle of the last
//   row; i32 error lines shown, u8 overflow line shown;
//   u64 rows, each row's 18 fields in order (96 bytes);
//   u64 trace bytes, the trace so far; u64 world bytes, the world's image.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "stats/world_stats.h"

struct runner_options;
struct runner_state;

// The run as a checkpoint holds it, beside its world.
struct run_progress {
    std::uint64_t cycles_run = 0;
    std::uint32_t seed = 0;
    std::string open_name;      // --open and --script as the run was given them (for the chart and messages)
    std::string script_name;
    std::uint64_t every = 0;    // --every of the rows
    bool trace_kept = false;    // the trace so far is held
    bool rows_kept = false;     // every statistics row so far is held
    bool select_given = false;  // --select, applied at the start of the run
    std::int32_t select = 0;
    bool script_loaded = false;
    std::uint64_t script_failed_in = 0;
    std::uint64_t births_before = 0, deaths_before = 0;
    std::uint64_t births_at_row = 0, deaths_at_row = 0, last_row = 0;
    std::int32_t errors_shown = 0;
    bool overflow_shown = false;
    std::vector<stats_row> rows;
    std::string trace;
};

// The compression and the writing of a checkpoint go on on a thread of their
// own while the run goes on: the run waits only for its world's image to be
// taken (a few milliseconds of a full world, against a tenth of a second or
// more to compress and write it). One at a time; the next checkpoint, an
// interrupt's and the end of the run wait for the one under way, and the
// writer waits for it when it is destroyed.
struct checkpoint_writer {
    std::thread thread;
    std::string path;                   // the checkpoint's
    std::vector<std::uint8_t> payload;  // the run as it stood, until compressed
    std::string failure;  // why the last write failed, when it did (read after the wait)
    checkpoint_writer() = default;
    checkpoint_writer(const checkpoint_writer&) = delete;
    checkpoint_writer& operator=(const checkpoint_writer&) = delete;
    ~checkpoint_writer() {
        if (thread.joinable()) thread.join();
    }
};

// What the runner keeps for its checkpoints.
struct checkpoint_run {
    bool resuming = false;                  // --resume was read
    run_progress resumed;                   // the run it holds, until the records go on from it
    std::vector<std::uint8_t> world;        // its world's image, until read into the world
    std::string trace;                      // the trace so far, while checkpoints are written
    std::chrono::steady_clock::time_point last;  // the last checkpoint, or the start of the cycles
    checkpoint_writer writer;
};

// Cycles the run may take in one go from now, at most `run`: up to the next
// checkpoint due by cycles.
[[nodiscard]] std::uint64_t checkpoint_room(const runner_options& options, const runner_state& state,
                                            std::uint64_t run);

// After a run of cycles: starts the checkpoint's write when one is due (and
// reports a write before it that failed).
int checkpoint_when_due(const runner_options& options, runner_state& state);

// A trace line as it is written, kept for the checkpoints.
void checkpoint_keep_trace(const runner_options& options, runner_state& state, const std::string& line);

// The records of a resumed run, in place of the header and the first row:
// the trace and the statistics so far written again, the rows, counts and
// error lines shown taken back.
int checkpoint_continue_records(const runner_options& options, runner_state& state);
