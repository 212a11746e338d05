// A run's checkpoints: writing one (the run's progress and the world's image,
// in one file replaced in one step), and going on from one.
#include "shell/cli/run_checkpoint.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "core/error_list.h"
#include "core/little_endian.h"
#include "core/sim_group.h"
#include "files/world_state.h"
#include "script/script_host.h"
#include "shell/cli/checkpoint_file.h"
#include "shell/cli/report.h"
#include "shell/cli/runner.h"
#include "shell/common/file_access.h"

namespace {

constexpr std::size_t row_bytes = 8 + 4 * 5 + 8 * 2 + 4 * 6 + 8 * 3 + 4;

bool rows_wanted(const runner_options& options) { return !options.stats_path.empty() || !options.plot_path.empty(); }

void put_text(le_writer& out, const std::string& text) {
    out.u32(static_cast<std::uint32_t>(text.size()));
    out.bytes(text.data(), text.size());
}

bool get_text(le_reader& in, std::string& text) {
    const std::uint32_t n = in.u32();
    const std::uint8_t* p = in.take(n);
    if (p) text.assign(reinterpret_cast<const char*>(p), n);
    return p != nullptr;
}

void put_row(le_writer& out, const stats_row& r) {
    out.u64(r.cycle);
    out.u32(r.day);
    out.u32(r.minute);
    out.u32(r.beings);
    out.u32(r.females);
    out.u32(r.males);
    out.u64(r.births);
    out.u64(r.deaths);
    out.u32(r.awake);
    out.u32(r.asleep);
    out.u32(r.in_water);
    out.u32(r.speaking);
    out.u32(r.energy_least);
    out.u32(r.energy_greatest);
    out.u64(r.energy_sum);
    out.u64(r.age_sum);
    out.u64(r.speed_sum);
    out.u32(r.genetic_words);
}

stats_row get_row(le_reader& in) {
    stats_row r{};
    r.cycle = in.u64();
    r.day = in.u32();
    r.minute = in.u32();
    r.beings = in.u32();
    r.females = in.u32();
    r.males = in.u32();
    r.births = in.u64();
    r.deaths = in.u64();
    r.awake = in.u32();
    r.asleep = in.u32();
    r.in_water = in.u32();
    r.speaking = in.u32();
    r.energy_least = in.u32();
    r.energy_greatest = in.u32();
    r.energy_sum = in.u64();
    r.age_sum = in.u64();
    r.speed_sum = in.u64();
    r.genetic_words = in.u32();
    return r;
}

// The payload of the run as it stands.
std::vector<std::uint8_t> payload_of(const runner_options& options, const runner_state& state) {
    const sim_group& group = sim_group_get();
    const bool trace_kept = state.trace.stream != nullptr;
    const bool rows_kept = rows_wanted(options);
    const std::size_t rows = rows_kept ? state.rows.size() : 0;
    const std::string& trace = state.checkpoint.trace;
    const std::size_t trace_bytes = trace_kept ? trace.size() : 0;
    const std::size_t world_bytes = world_state_bytes(group);
    std::vector<std::uint8_t> payload(8 + 4 + 4 + state.open_name.size() + 4 + state.script_name.size() + 8 + 1 + 1 +
                                      1 + 4 + 1 + 8 + 8 * 5 + 4 + 1 + 8 + row_bytes * rows + 8 + trace_bytes + 8 +
                                      world_bytes);
    le_writer out{payload.data()};
    out.u64(state.cycles_run);
    out.u32(state.seed);
    put_text(out, state.open_name);
    put_text(out, state.script_name);
    out.u64(options.every);
    out.u8(trace_kept);
    out.u8(rows_kept);
    out.u8(state.select_given);
    out.i32(state.select);
    out.u8(state.script_loaded);
    out.u64(state.script_failed_in);
    out.u64(state.births_before);
    out.u64(state.deaths_before);
    out.u64(state.counter.births_at_row);
    out.u64(state.counter.deaths_at_row);
    out.u64(state.last_row);
    out.i32(state.errors_shown);
    out.u8(state.overflow_shown);
    out.u64(rows);
    for (std::size_t k = 0; k < rows; ++k) put_row(out, state.rows[k]);
    out.u64(trace_bytes);
    out.bytes(trace.data(), trace_bytes);
    out.u64(world_bytes);
    world_state_write(group, std::span<std::uint8_t>(out.at, world_bytes));
    return payload;
}

// The run of a payload; false when it does not hold one whole.
bool progress_of(const std::vector<std::uint8_t>& payload, run_progress& p, std::vector<std::uint8_t>& world) {
    le_reader in{payload.data(), payload.data() + payload.size()};
    p.cycles_run = in.u64();
    p.seed = in.u32();
    if (!get_text(in, p.open_name) || !get_text(in, p.script_name)) return false;
    p.every = in.u64();
    p.trace_kept = in.u8() != 0;
    p.rows_kept = in.u8() != 0;
    p.select_given = in.u8() != 0;
    p.select = in.i32();
    p.script_loaded = in.u8() != 0;
    p.script_failed_in = in.u64();
    p.births_before = in.u64();
    p.deaths_before = in.u64();
    p.births_at_row = in.u64();
    p.deaths_at_row = in.u64();
    p.last_row = in.u64();
    p.errors_shown = in.i32();
    p.overflow_shown = in.u8() != 0;
    const std::uint64_t rows = in.u64();
    if (rows > static_cast<std::uint64_t>(in.end - in.at) / row_bytes) return false;
    p.rows.reserve(static_cast<std::size_t>(rows));
    for (std::uint64_t k = 0; k < rows; ++k) p.rows.push_back(get_row(in));
    const std::uint64_t trace_bytes = in.u64();
    const std::uint8_t* trace = in.take(static_cast<std::size_t>(std::min<std::uint64_t>(trace_bytes, SIZE_MAX)));
    if (trace) p.trace.assign(reinterpret_cast<const char*>(trace), static_cast<std::size_t>(trace_bytes));
    const std::uint64_t world_bytes = in.u64();
    const std::uint8_t* image = in.take(static_cast<std::size_t>(std::min<std::uint64_t>(world_bytes, SIZE_MAX)));
    if (!image || !in.at_end()) return false;
    world.assign(image, image + world_bytes);
    // What one run always has: a row at its start, and the counts it showed.
    return p.last_row <= p.cycles_run && p.every != 0 && p.errors_shown >= 0 && p.errors_shown <= error_slots &&
           (!p.rows_kept || !p.rows.empty()) && (p.trace_kept || p.trace.empty());
}

// Waits for the write under way; a failed one is reported (once) with exit_output_failed.
int wait_for_write(const runner_options& options, checkpoint_writer& writer) {
    if (!writer.thread.joinable()) return exit_success;
    writer.thread.join();
    if (writer.failure.empty()) return exit_success;
    report(options.checkpoint.path, writer.failure);
    writer.failure.clear();
    return exit_output_failed;
}

void write_payload(checkpoint_writer& writer) noexcept {
    try {
        const std::vector<std::uint8_t> file = checkpoint_encode(writer.payload);
        writer.payload = {};
        file_cause cause;
        if (file_replace(writer.path, file.data(), file.size(), &cause)) writer.failure = write_failure(cause);
    } catch (const std::bad_alloc&) {
        writer.failure = "not enough memory to write the file";
    }
}

// Takes the run as it stands and hands it to the writer's thread.
int write_checkpoint(const runner_options& options, runner_state& state) {
    checkpoint_writer& writer = state.checkpoint.writer;
    if (int status = wait_for_write(options, writer); status != exit_success) return status;
    writer.path = options.checkpoint.path;
    writer.payload = payload_of(options, state);
    state.checkpoint.last = std::chrono::steady_clock::now();
    try {
        writer.thread = std::thread([&writer] { write_payload(writer); });
    } catch (const std::system_error&) {
        write_payload(writer);  // no thread to be had: written here, the run waiting
    }
    return exit_success;
}

// A reason the run asked for cannot go on from the one a checkpoint holds;
// empty when it can.
std::string mismatch(const runner_options& options, const run_progress& p) {
    if (options.cycles < p.cycles_run)
        return "the checkpoint is at cycle " + std::to_string(p.cycles_run) + ", past --cycles " +
               std::to_string(options.cycles);
    if (!options.trace_path.empty() && !p.trace_kept) return "the run it holds wrote no trace to go on with";
    if (rows_wanted(options) && !p.rows_kept) return "the run it holds took no statistics rows to go on with";
    if (rows_wanted(options) && options.every != p.every)
        return "its rows are every " + std::to_string(p.every) + " cycles, not --every " +
               std::to_string(options.every);
    const std::optional<std::int32_t>& select = options.frames.select;
    if (select && (!p.select_given || *select != p.select))
        return p.select_given ? "its run selected being " + std::to_string(p.select) + ", not " + std::to_string(*select)
                              : "its run selected no being at the start";
    return {};
}

}  // namespace

int runner_resume_read(const runner_options& options, runner_state& state) {
    const std::string& path = options.checkpoint.resume_path;
    if (path.empty()) return exit_success;
    std::vector<std::uint8_t> file, payload;
    std::string reason;
    if (!checkpoint_read_file(path, file, reason)) {
        report(path, "cannot read the file: " + reason);
        return exit_refused_input;
    }
    if (!checkpoint_decode(file, payload, reason)) {
        report(path, "refused: " + reason);
        return exit_refused_input;
    }
    file = {};
    checkpoint_run& c = state.checkpoint;
    if (!progress_of(payload, c.resumed, c.world)) {
        report(path, "refused: damaged: the run it holds is not whole");
        return exit_refused_input;
    }
    if (const std::string why = mismatch(options, c.resumed); !why.empty()) {
        report(path, "refused: of another run: " + why);
        return exit_refused_input;
    }
    c.resuming = true;
    state.seed = c.resumed.seed;
    return exit_success;
}

int runner_resume_world(const runner_options& options, runner_state& state) {
    checkpoint_run& c = state.checkpoint;
    if (!c.resuming) return exit_success;
    sim_group& group = sim_group_get();
    const world_state_refusal refusal = world_state_read(group, c.world);
    c.world = {};
    if (refusal != world_state_refusal::none || c.resumed.script_loaded != (loaded_script != nullptr)) {
        report(options.checkpoint.resume_path,
               std::string("refused: ") + (refusal == world_state_refusal::none
                                               ? "damaged: its script does not match its run"
                                               : world_state_refusal_text(refusal)));
        return refusal == world_state_refusal::no_memory ? exit_no_memory : exit_refused_input;
    }
    const run_progress& p = c.resumed;
    state.open_name = p.open_name;
    state.script_name = p.script_name;
    state.select_given = p.select_given;
    state.select = p.select;
    state.script_loaded = p.script_loaded;
    state.script_failed_in = p.script_failed_in;
    state.cycles_run = p.cycles_run;
    return exit_success;
}

int runner_checkpoint_stop(const runner_options& options, runner_state& state) {
    if (options.checkpoint.path.empty()) return exit_success;
    checkpoint_writer& writer = state.checkpoint.writer;
    if (state.stopped_by == 0 || !state.ran) return wait_for_write(options, writer);
    if (int status = write_checkpoint(options, state); status != exit_success) return status;
    if (int status = wait_for_write(options, writer); status != exit_success) return status;
    std::fprintf(stderr, "tarvolen-cli: %s: checkpoint of cycle %" PRIu64 " written\n",
                 printable(options.checkpoint.path).c_str(), state.cycles_run);
    return exit_success;
}

std::uint64_t checkpoint_room(const runner_options& options, const runner_state& state, std::uint64_t run) {
    const std::uint64_t every = options.checkpoint.every_cycles;
    if (every == 0) return run;
    const std::uint64_t to_next = every - state.cycles_run % every;
    return run < to_next ? run : to_next;
}

int checkpoint_when_due(const runner_options& options, runner_state& state) {
    const checkpoint_options& o = options.checkpoint;
    if (o.path.empty()) return exit_success;
    const bool by_cycles = o.every_cycles != 0 && state.cycles_run % o.every_cycles == 0;
    const bool by_time = o.every_seconds != 0 &&
                         std::chrono::steady_clock::now() - state.checkpoint.last >= std::chrono::seconds(o.every_seconds);
    return by_cycles || by_time ? write_checkpoint(options, state) : exit_success;
}

void checkpoint_keep_trace(const runner_options& options, runner_state& state, const std::string& line) {
    if (!options.checkpoint.path.empty()) state.checkpoint.trace += line;
}

int checkpoint_continue_records(const runner_options& options, runner_state& state) {
    run_progress& p = state.checkpoint.resumed;
    state.births_before = p.births_before;
    state.deaths_before = p.deaths_before;
    state.counter.births_at_row = p.births_at_row;
    state.counter.deaths_at_row = p.deaths_at_row;
    state.last_row = p.last_row;
    state.errors_shown = p.errors_shown;
    state.overflow_shown = p.overflow_shown;
    state.ran = true;
    state.started = std::chrono::steady_clock::now();
    state.checkpoint.last = state.started;
    if (state.trace.stream && std::fwrite(p.trace.data(), 1, p.trace.size(), state.trace.stream) != p.trace.size()) {
        report(options.trace_path, std::string("cannot write the file: ") + std::strerror(errno ? errno : EIO));
        return exit_output_failed;
    }
    if (!options.checkpoint.path.empty()) state.checkpoint.trace = std::move(p.trace);
    if (state.stats.stream) {
        std::string text = std::string(stats_csv_header()) + "\n";
        char line[stats_csv_row_max + 1];
        for (const stats_row& row : p.rows) {
            const std::size_t length = stats_csv_row(row, line);
            text.append(line, length).push_back('\n');
        }
        if (std::fwrite(text.data(), 1, text.size(), state.stats.stream) != text.size()) {
            report(options.stats_path, std::string("cannot write the file: ") + std::strerror(errno ? errno : EIO));
            return exit_output_failed;
        }
    }
    if (!options.plot_path.empty() || !options.checkpoint.path.empty()) state.rows = std::move(p.rows);
    return exit_success;
}
