// The runner's outputs at the end of a run: the .tvl file, the XML export and
// the raw dumps. Every file replaces its old version only when complete; one
// that fails leaves the others to be written.
#include <cerrno>
#include <string>

#include "core/memory.h"
#include "core/sim_group.h"
#include "files/sim_file.h"
#include "files/xml_export.h"
#include "shell/cli/raw_dump.h"
#include "shell/cli/report.h"
#include "shell/cli/runner.h"
#include "shell/cli/staged_file.h"
#include "shell/common/file_commands.h"

namespace {

using block_writer = std::uint8_t* (*)(const sim_group&, std::uint32_t&) noexcept;

// Writes the block that write makes for the world to path.
int write_block(const std::string& path, block_writer write) {
    if (path.empty()) return exit_success;
    std::uint32_t length = 0;
    std::uint8_t* block = write(sim_group_get(), length);
    if (!block) {
        report(path, "not enough memory to write the file");
        return exit_output_failed;
    }
    file_cause cause;
    const char* failure = output_write(path, block, length, &cause);
    engine_release(block);
    if (failure) {
        report(path, write_failure(cause));
        return exit_output_failed;
    }
    return exit_success;
}

int write_dump(const std::string& dir) {
    if (dir.empty()) return exit_success;
    dump_failure error;
    if (!raw_dump_write(sim_group_get(), dir, error)) {
        report(error.path, error.reason);
        return exit_output_failed;
    }
    return exit_success;
}

}  // namespace

int runner_outputs(const runner_options& options, runner_state&) {
    const int statuses[] = {
        write_block(options.save_path, sim_file_write),
        write_block(options.xml_path, xml_export),
        write_dump(options.dump_dir),
    };
    return first_failure(statuses);
}
